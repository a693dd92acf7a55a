import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const listings: Record<string, unknown> = {
  "/home/u": { path: "/home/u", parent: "/home", entries: [{ name: "src", is_dir: true }, { name: "a.txt", is_dir: false }] },
  "/home/u/src": { path: "/home/u/src", parent: "/home/u", entries: [] },
};
const asked: string[] = [];
vi.mock("../../bridge", async (original) => ({
  ...(await original<typeof import("../../bridge")>()),
  invoke: (command: string, args: { path: string }) => {
    asked.push(`${command} ${args.path}`);
    const listing = listings[args.path];
    return listing ? Promise.resolve(listing) : Promise.reject(new Error(`フォルダではありません: ${args.path}`));
  },
}));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLElement;
const onGoTo = vi.fn();
const onClose = vi.fn();

async function render(initialPath: string) {
  const { FileBrowser } = await import("./FileBrowser");
  const { LangProvider } = await import("../../i18n/LangProvider");
  await (await import("../../i18n/language")).applyLanguage("en");
  await act(async () =>
    root.render(
      <LangProvider>
        <FileBrowser initialPath={initialPath} favorites={[{ id: "f", label: "", path: "/gone" }]} onGoTo={onGoTo} onClose={onClose} />
      </LangProvider>,
    ),
  );
}

const text = (selector: string) => host.querySelector(selector)?.textContent ?? null;
const button = (label: string) => [...host.querySelectorAll("button")].find((b) => b.textContent?.includes(label))!;

beforeEach(() => {
  asked.length = 0;
  onGoTo.mockReset();
  onClose.mockReset();
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

describe("the folder chooser", () => {
  it("keeps the listing on screen under the message of a failed load", async () => {
    await render("/home/u");
    expect(text(".file-browser-current")).toBe("/home/u");
    await act(async () => button("★ gone").click());
    expect(asked).toEqual(["list_dir /home/u", "list_dir /gone"]);
    expect(text(".stock-picker-error")).toBe("フォルダではありません: /gone");
    expect(text(".file-browser-current")).toBe("/home/u");
    expect(host.querySelectorAll(".file-browser-folder")).toHaveLength(1);
  });

  it("goes to a double-clicked folder and stays open; Go here goes and closes; Escape closes", async () => {
    await render("/home/u");
    const folder = host.querySelector(".file-browser-folder")!;
    await act(async () => folder.dispatchEvent(new MouseEvent("dblclick", { bubbles: true })));
    expect(onGoTo).toHaveBeenCalledWith("/home/u/src");
    expect(onClose).not.toHaveBeenCalled();

    await act(async () => button("Go here").click());
    expect(onGoTo).toHaveBeenLastCalledWith("/home/u");
    expect(onClose).toHaveBeenCalledTimes(1);

    const search = host.querySelector<HTMLInputElement>(".file-browser-search-input")!;
    await act(async () => search.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("says when a folder holds no folders, and lists files greyed", async () => {
    await render("/home/u/src");
    expect(text(".file-browser-empty")).toBe("No folders here");
    await render("/home/u");
    expect(host.querySelectorAll(".file-browser-file")).toHaveLength(1);
  });
});
