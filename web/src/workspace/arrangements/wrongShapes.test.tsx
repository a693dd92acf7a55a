import { act, createRef } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { LangProvider } from "../../i18n/LangProvider";
import { applyLanguage, resetLanguageForTest } from "../../i18n/language";
import { useSettingsState } from "../../settings/useSettings";
import { leafIds, type LayoutNode } from "../layoutTree";
import { SESSION_KEY, snapshotTabs } from "../savedSession";
import { LayoutsMenu } from "../titlebar/LayoutsMenu";
import { useWorkspace, type Workspace } from "../useWorkspace";
import { ARRANGEMENTS_KEY } from "./arrangementStore";
import { useArrangements } from "./useArrangements";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLDivElement;
let workspace: Workspace;

/** The workspace with its layouts menu open, as a window starts with what storage holds. */
function Window() {
  const settings = useSettingsState();
  workspace = useWorkspace(settings);
  const arrangements = useArrangements({
    snapshot: () => snapshotTabs({ tabs: workspace.layout.tabs, label: () => "", profileOf: () => "", cwds: new Map() }, false),
    restoreTabs: workspace.restoreTabs,
  });
  return <LayoutsMenu anchor={createRef()} undoHint="" onEqualize={() => {}} arrangements={arrangements} onClose={() => {}} />;
}

const leafNode = (id: number) => ({ type: "leaf", id });
const splitNode = (ratio: unknown, a: object, b: object) => ({ type: "split", dir: "row", ratio, a, b });
const good = { title: "g", root: splitNode(0.3, leafNode(1), leafNode(2)), activePane: 2 };

beforeEach(async () => {
  localStorage.clear();
  await applyLanguage("en");
  host = document.createElement("div");
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  resetLanguageForTest();
});

const ratios = (node: LayoutNode): number[] => (node.type === "leaf" ? [] : [node.ratio, ...ratios(node.a), ...ratios(node.b)]);

describe("a window whose stores hold tabs of the wrong shape", () => {
  it.each<[string, unknown, unknown, string[], string]>([
    ["a session ratio of 1.7", [{ ...good, root: splitNode(1.7, leafNode(1), leafNode(2)) }], undefined, [], "0.9:1"],
    ["session tabs without a layout root", [{ root: "leaf" }, { root: { type: "split", dir: "row" } }, good], undefined, [], "0.3:1"],
    ["a session that is no list", { tabs: [good] }, undefined, [], ":0"],
    [
      "arrangements without tabs or with a bad root, and a mark on one of them",
      undefined,
      {
        items: [
          { id: "a", name: "no tabs" },
          { id: "b", name: "bad root", tabs: [{ root: 7 }] },
          { id: "e", name: "one bad root", tabs: [{ root: 7 }, good] },
          { id: "c", name: "sound", tabs: [good] },
          { id: "d", name: "tabs as text", tabs: "[]" },
        ],
        defaultId: "a",
      },
      ["one bad root", "sound"],
      ":0",
    ],
    ["a mark on an arrangement whose tabs are all unusable", undefined, { items: [{ id: "b", name: "b", tabs: [{ root: {} }] }], defaultId: "b" }, [], ":0"],
    ["a mark on a sound arrangement with a ratio of -2", undefined, { items: [{ id: "c", name: "c", tabs: [{ ...good, root: splitNode(-2, leafNode(1), leafNode(2)) }] }], defaultId: "c" }, ["c"], "0.1:1"],
    ["arrangements that are no object", undefined, "[1,2]", [], ":0"],
  ])("starts with %s and lists the sound layouts", (_name, session, arrangements, rows, expected) => {
    if (session !== undefined) localStorage.setItem(SESSION_KEY, JSON.stringify(session));
    if (arrangements !== undefined) localStorage.setItem(ARRANGEMENTS_KEY, typeof arrangements === "string" ? arrangements : JSON.stringify(arrangements));
    act(() =>
      root.render(
        <LangProvider>
          <Window />
        </LangProvider>,
      ),
    );
    const [tab] = workspace.layout.tabs;
    // Ratios of the first tab, and where its focus is among its panes.
    expect(`${ratios(tab.root).join(",")}:${leafIds(tab.root).indexOf(tab.activePane)}`).toBe(expected);
    const names = [...host.querySelectorAll(".arrangement-row .menu-row-name")].map((el) => el.textContent);
    expect(names).toEqual(rows);
    if (rows.length === 0) expect(host.textContent).toContain("No saved layouts");
  });
});
