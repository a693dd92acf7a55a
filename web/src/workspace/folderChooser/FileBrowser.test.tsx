import { act } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useEnglishRoot } from "../../settings/panelTestKit";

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

const page = useEnglishRoot();
const onGoTo = vi.fn();
const onClose = vi.fn();

async function render(initialPath: string) {
  const { FileBrowser } = await import("./FileBrowser");
  await page.render(<FileBrowser initialPath={initialPath} favorites={[{ id: "f", label: "", path: "/gone" }]} onGoTo={onGoTo} onClose={onClose} />);
}

const text = (selector: string) => page.host.querySelector(selector)?.textContent ?? null;
const button = (label: string) => [...page.host.querySelectorAll("button")].find((b) => b.textContent?.includes(label))!;

beforeEach(() => {
  asked.length = 0;
  onGoTo.mockReset();
  onClose.mockReset();
});

describe("the folder chooser", () => {
  it("keeps the listing on screen under the message of a failed load", async () => {
    await render("/home/u");
    expect(text(".file-browser-current")).toBe("/home/u");
    await act(async () => button("★ gone").click());
    expect(asked).toEqual(["list_dir /home/u", "list_dir /gone"]);
    expect(text(".stock-picker-error")).toBe("フォルダではありません: /gone");
    expect(text(".file-browser-current")).toBe("/home/u");
    expect(page.host.querySelectorAll(".file-browser-folder")).toHaveLength(1);
  });

  it("goes to a double-clicked folder and stays open; Go here goes and closes; Escape closes", async () => {
    await render("/home/u");
    const folder = page.host.querySelector(".file-browser-folder")!;
    await act(async () => folder.dispatchEvent(new MouseEvent("dblclick", { bubbles: true })));
    expect(onGoTo).toHaveBeenCalledWith("/home/u/src");
    expect(onClose).not.toHaveBeenCalled();

    await act(async () => button("Go here").click());
    expect(onGoTo).toHaveBeenLastCalledWith("/home/u");
    expect(onClose).toHaveBeenCalledTimes(1);

    const search = page.host.querySelector<HTMLInputElement>(".file-browser-search-input")!;
    await act(async () => search.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("says when a folder holds no folders, and lists files greyed", async () => {
    await render("/home/u/src");
    expect(text(".file-browser-empty")).toBe("No folders here");
    await render("/home/u");
    expect(page.host.querySelectorAll(".file-browser-file")).toHaveLength(1);
  });
});
