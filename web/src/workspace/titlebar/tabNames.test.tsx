import { act } from "react";
import { createRoot } from "react-dom/client";
import { describe, expect, it } from "vitest";
import { DEFAULT_APP_PREFS } from "../../settings/settingsRecords";
import { leaf } from "../layoutTree";
import type { Tab } from "../workspaceLayout";
import { renamed, useTabLabels } from "./tabNames";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const tab = (id: number): Tab => ({ id, title: "zsh", root: leaf(id), activePane: id });

describe("renaming a tab", () => {
  it.each([
    ["stores the trimmed text", new Map(), "  build  ", [[1, "build"]]],
    ["replaces an earlier name", new Map([[1, "old"]]), "new", [[1, "new"]]],
    ["removes the name for blank text", new Map([[1, "old"], [2, "keep"]]), "   ", [[2, "keep"]]],
  ] as const)("%s", (_, before, text, after) => {
    expect([...renamed(new Map(before), 1, text)]).toEqual(after);
  });

  it("keeps the same map when nothing changes", () => {
    const names = new Map([[1, "same"]]);
    expect(renamed(names, 1, " same ")).toBe(names);
    const none = new Map<number, string>();
    expect(renamed(none, 1, "")).toBe(none);
  });
});

describe("tab labels", () => {
  let labels: ReturnType<typeof useTabLabels>;
  function Probe({ tabs }: { tabs: Tab[] }) {
    labels = useTabLabels(tabs, { paneTitles: new Map([[1, "vim"], [2, ""]]), paneCwds: new Map([[2, "/home/u/src/app"]]) }, DEFAULT_APP_PREFS);
    return null;
  }

  it("show the custom name, go back to the automatic label when blanked, and forget a closed tab's name", () => {
    const root = createRoot(document.createElement("div"));
    const [one, two] = [tab(1), tab(2)];
    act(() => root.render(<Probe tabs={[one, two]} />));
    expect([labels.tabLabel(one), labels.tabLabel(two)]).toEqual(["vim", "app"]);

    act(() => labels.renameTab(2, " server "));
    expect(labels.tabLabel(two)).toBe("server");
    act(() => labels.renameTab(2, "  "));
    expect(labels.tabLabel(two)).toBe("app");

    act(() => labels.renameTab(2, "server"));
    act(() => root.render(<Probe tabs={[one]} />));
    // Tab ids are not reused, but a tab that comes back under its id starts without a name.
    act(() => root.render(<Probe tabs={[one, two]} />));
    expect(labels.tabLabel(two)).toBe("app");
    act(() => root.unmount());
  });
});
