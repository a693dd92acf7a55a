import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LangProvider } from "../../i18n/LangProvider";
import { applyLanguage } from "../../i18n/language";
import { DEFAULT_PROFILE_SETTINGS, type Profile } from "../../settings/settingsRecords";
import { watchCtrlKey } from "./ctrlKey";
import { PaneHeader, type PaneHeaderProps } from "./PaneHeader";
import { SessionChip } from "./SessionChip";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const PROFILES: Profile[] = [{ id: "w", name: "Work", settings: { ...DEFAULT_PROFILE_SETTINGS }, createdAt: 0 }];

let root: Root;
let host: HTMLDivElement;
let ctrlClicked: boolean;
const dragStarts = vi.fn();

function render(props: Partial<PaneHeaderProps> = {}, floatingChip?: string) {
  act(() =>
    root.render(
      <LangProvider>
        <PaneHeader
          paneId={4}
          focused
          profiles={PROFILES}
          profileId="w"
          title="vim"
          exited={false}
          activity="idle"
          zoomed={false}
          sessionName=""
          linkParent=""
          zoomKey=""
          closeKey=""
          linksKey=""
          ctrlClicked={() => ctrlClicked}
          onActivate={() => {}}
          onSetProfile={() => {}}
          onToggleZoom={() => {}}
          onClose={() => {}}
          onDragStart={dragStarts}
          onDragEnd={() => {}}
          {...props}
        />
        {floatingChip && <SessionChip name={floatingChip} floating />}
      </LangProvider>,
    ),
  );
}

const header = () => host.querySelector<HTMLElement>(".pane-header")!;

/** A drag start as the browser sends it; returns whether it went ahead and what it carried. */
function startDrag() {
  const data = new Map<string, string>();
  const event = new Event("dragstart", { bubbles: true, cancelable: true });
  Object.defineProperty(event, "dataTransfer", { value: { setData: (type: string, value: string) => data.set(type, value), effectAllowed: "" } });
  act(() => void header().dispatchEvent(event));
  return { started: !event.defaultPrevented, data: Object.fromEntries(data) };
}

beforeEach(async () => {
  await applyLanguage("en");
  watchCtrlKey();
  ctrlClicked = false;
  dragStarts.mockClear();
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
});

afterEach(() => {
  act(() => root.unmount());
  document.body.replaceChildren();
  act(() => void window.dispatchEvent(new Event("blur")));
});

describe("a pane's header", () => {
  it.each<[string, Partial<PaneHeaderProps>, string]>([
    ["its own title", {}, "vim"],
    ["no title that only repeats the profile's name", { title: "Work" }, ""],
    ["a mark once the session ended", { title: "Work", exited: true }, "• "],
  ])("shows %s", (_, props, title) => {
    render(props);
    expect(host.querySelector(".pane-header-title")!.textContent).toBe(title);
  });

  it("holds the session's chip, which floats when the pane has no header, and copies at the click", () => {
    render({ sessionName: "crane-7" }, "heron-2");
    expect(header().querySelector(".session-chip")?.textContent).toBe("crane-7");
    const floating = host.querySelector<HTMLElement>(".session-chip-floating")!;
    expect([floating.textContent, header().contains(floating)]).toEqual(["heron-2", false]);
    act(() => floating.click());
    expect(document.querySelector(".copy-chip-text")?.textContent).toBe("heron-2");
  });

  it.each([
    ["the instructing session in front of the chip", "lead-1", "← lead-1"],
    ["nothing when no session instructed it", "", undefined],
  ])("shows %s", (_, linkParent, shown) => {
    render({ sessionName: "crane-7", linkParent, linksKey: "Ctrl+Alt+Shift+L" });
    const link = header().querySelector<HTMLElement>(".pane-header-link-parent");
    expect(link?.textContent).toBe(shown);
    if (link) {
      expect(link.title).toBe("The Claude Code here was instructed by lead-1 (Ctrl+Alt+Shift+L shows the links)");
      expect(link.nextElementSibling?.className).toContain("session-chip");
    }
  });

  it("drags its pane, except with Control held or after a Control-click", () => {
    render();
    expect(startDrag()).toEqual({ started: true, data: { "text/pane": "4" } });

    ctrlClicked = true;
    expect(startDrag().started).toBe(false);
    ctrlClicked = false;

    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Control", ctrlKey: true })));
    expect(header().getAttribute("draggable")).toBe("false");
    expect(startDrag().started).toBe(false);
    act(() => void window.dispatchEvent(new KeyboardEvent("keyup", { key: "Control" })));
    expect(header().getAttribute("draggable")).toBe("true");
    expect(dragStarts).toHaveBeenCalledTimes(1);
  });
});
