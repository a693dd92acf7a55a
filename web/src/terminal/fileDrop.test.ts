import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  attachFileDrop,
  blockFileNavigation,
  droppedPaths,
  hasFiles,
  nameForImage,
  pathFromUrl,
  quoteForShell,
  takeWindowFileDrops,
  textForDrop,
} from "./fileDrop";
import { HOSTILE_NAMES, LINE_EDITING_SHELLS, typeInShell } from "./testing/typedInShell";

/** The window's events as the desktop host sends them, by name; the pictures saved natively. */
const windowEvents = new Map<string, (payload: unknown) => void>();
const saved: unknown[] = [];
vi.mock("../bridge", async (original) => ({
  ...(await original<typeof import("../bridge")>()),
  listen: (event: string, handler: (payload: unknown) => void) => {
    windowEvents.set(event, handler);
    return Promise.resolve(() => windowEvents.delete(event));
  },
  invoke: (command: string, args: unknown) => {
    saved.push({ command, args });
    return Promise.resolve("/run/drops/1-screenshot.png");
  },
}));

function drag(data: Record<string, string>, types = ["Files", ...Object.keys(data)]): DataTransfer {
  return { types, getData: (type: string) => data[type] ?? "" } as unknown as DataTransfer;
}

describe("dropped file addresses", () => {
  it.each([
    ["file://localhost/Users/me/a%20b.txt", "/Users/me/a b.txt"],
    ["file:///tmp/x", "/tmp/x"],
    ["  file:///tmp/x  ", "/tmp/x"],
    ["file:///home/u/a%27b%0D", "/home/u/a'b\r"],
    ["https://example.com/z", null],
    ["file://relative", null],
    ["file://elsewhere/tmp/y", null],
    ["file:///bad%E0", "/bad\udce0"],
    ["file:///%FF%C3%A9%E2%82", "/\udcff\u00e9\udce2\udc82"],
    ["file:///bad%E", null],
    ["file:///bad%G0", null],
    ["# a comment", null],
  ])("%j gives %j", (url, path) => expect(pathFromUrl(url)).toBe(path));

  it("reads the address list, else the plain text, skipping comments and other lines", () => {
    const list = "# dragged from the file manager\r\nfile:///home/u/My%20Notes/a.txt\r\n\r\nfile://localhost/tmp/x\r\n";
    expect(droppedPaths(drag({ "text/uri-list": list }))).toEqual(["/home/u/My Notes/a.txt", "/tmp/x"]);
    expect(droppedPaths(drag({ "text/plain": "file:///etc/hosts" }))).toEqual(["/etc/hosts"]);
    expect(droppedPaths(drag({}))).toEqual([]);
    expect(droppedPaths(null)).toEqual([]);
  });

  it("sees files only when the drag carries them", () => {
    expect(hasFiles(drag({}, ["Files"]))).toBe(true);
    expect(hasFiles(drag({}, ["text/plain"]))).toBe(false);
    expect(hasFiles(null)).toBe(false);
  });
});

describe("dropped images", () => {
  it.each([
    ["shot.png", "image/png", "shot.png"],
    ["  spaced.jpg ", "image/jpeg", "spaced.jpg"],
    ["", "image/png", "screenshot.png"],
    ["   ", "image/svg+xml", "screenshot.svgxml"],
    ["", "image/", "screenshot.png"],
    ["", "weird", "screenshot.png"],
  ])("%j of type %j is saved as %j", (name, type, saved) => {
    expect(nameForImage(new File(["x"], name, { type }))).toBe(saved);
  });
});

describe("paths typed for the shell", () => {
  it.each([
    ["/tmp/a.png", "/tmp/a.png"],
    ["/Users/me/My File.png", "'/Users/me/My File.png'"],
    ["it's", `'it'\\''s'`],
    ["", "''"],
    ["/srv/x-1,2:@%+=.c", "/srv/x-1,2:@%+=.c"],
    ["a\rb", "$'a\\x0db'"],
    ["c\x7f'\\", "$'c\\x7f\\'\\\\'"],
    ["/\udcff\u00e9\udce2\udc82", "$'/\\xff\u00e9\\xe2\\x82'"],
    ["/\u{1f480}", "'/\u{1f480}'"],
  ])("%j is typed as %j", (path, typed) => expect(quoteForShell(path)).toBe(typed));

  it("joins quoted paths with blanks and ends in one blank", () => {
    expect(textForDrop(["/a", "/b c"])).toBe("/a '/b c' ");
    expect(textForDrop([])).toBe("");
  });

  const folders: string[] = [];
  afterEach(() => folders.splice(0).forEach((folder) => rmSync(folder, { recursive: true, force: true })));

  it.each(LINE_EDITING_SHELLS.map((shell) => [shell[0], shell] as const))(
    "%s receives each name as one word and runs nothing until Enter",
    (_, shell) => {
      const folder = mkdtempSync(join(tmpdir(), "ormavel-drop-"));
      folders.push(folder);
      // A file manager's address of a name that is not UTF-8: its bytes must come back as they were.
      const names = [
        ...HOSTILE_NAMES.map((name) => [name, Buffer.from(name)] as const),
        [pathFromUrl("file:///%FF%C3%A9%E2%82%0D")!, Buffer.from([0x2f, 0xff, 0xc3, 0xa9, 0xe2, 0x82, 0x0d])] as const,
      ];
      typeInShell(shell, folder, names.map(([name], i) => `printf '%s' ${textForDrop([name])}> printed-${i}\r`).join(""));
      names.forEach(([name, bytes], i) => expect(readFileSync(join(folder, `printed-${i}`)), name).toEqual(bytes));
      expect(existsSync(join(folder, "marker"))).toBe(false);
    },
  );
});

describe("file drops outside the terminals", () => {
  it("are stopped from opening the file; text drops and the undo are left alone", () => {
    const target = new EventTarget();
    const undo = blockFileNavigation(target);
    const dropOf = (types: string[]) => {
      const event = new Event("drop", { cancelable: true });
      Object.assign(event, { dataTransfer: drag({}, types) });
      target.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(dropOf(["Files"])).toBe(true);
    expect(dropOf(["text/plain"])).toBe(false);
    undo();
    expect(dropOf(["Files"])).toBe(false);
  });
});

describe("files dropped on the desktop window", () => {
  const send = (event: string, payload: unknown) => windowEvents.get(event)?.(payload);

  it("ring the terminal under the pointer and type its files' local paths, while its session lives", async () => {
    const host = document.createElement("div");
    const screen = host.appendChild(document.createElement("canvas"));
    document.body.append(host);
    const typed: string[] = [];
    let live = true;
    const detach = attachFileDrop(host, { hasSession: () => live, activate: () => typed.push("activated"), type: (text) => typed.push(text) });
    // The terminal's screen is drawn at 10,20; elsewhere is the page.
    document.elementFromPoint = (x: number, y: number) => (x === 10 && y === 20 ? screen : document.body);
    const stop = await takeWindowFileDrops();
    const ringed = () => host.classList.contains("terminal-fileover");

    send("drop://hover", { x: 10, y: 20 });
    expect(ringed()).toBe(true);
    send("drop://hover", { x: 300, y: 20 });
    expect(ringed()).toBe(false);
    send("drop://hover", { x: 10, y: 20 });
    send("drop://leave", {});
    expect(ringed()).toBe(false);

    send("drop://files", { x: 10, y: 20, uris: ["file:///tmp/a%20b", 7, "https://example.com/c", "file:///tmp/$d"] });
    expect(typed).toEqual(["activated", "'/tmp/a b' '/tmp/$d' "]);
    // A picture is saved as a nameless PNG, then its path typed.
    send("drop://picture", { x: 10, y: 20, png: "iVBORw==" });
    await vi.waitFor(() => expect(typed).toHaveLength(4));
    expect(saved).toEqual([{ command: "save_dropped_file", args: { name: "screenshot.png", data: "iVBORw==" } }]);
    expect(typed.slice(2)).toEqual(["activated", "/run/drops/1-screenshot.png "]);
    live = false;
    send("drop://files", { x: 10, y: 20, uris: ["file:///tmp/e"] });
    send("drop://picture", { x: 10, y: 20, png: "iVBORw==" });
    expect(typed).toHaveLength(4);
    expect(saved).toHaveLength(1);
    stop();
    detach();
    host.remove();
  });

  it.each([
    ["no payload", "drop://files", null],
    ["a point given as text", "drop://files", { x: "10", y: "20", uris: ["file:///tmp/a"] }],
    ["a point that is not finite", "drop://files", { x: Infinity, y: 20, uris: ["file:///tmp/a"] }],
    ["no files", "drop://files", { x: 10, y: 20 }],
    ["files given as text", "drop://files", { x: 10, y: 20, uris: "file:///tmp/a" }],
    ["no local file", "drop://files", { x: 10, y: 20, uris: [1, "https://example.com/a", "file://relative"] }],
    ["a point outside every terminal", "drop://files", { x: 300, y: 20, uris: ["file:///tmp/a"] }],
    ["a picture without a payload", "drop://picture", null],
    ["a picture that is not base64", "drop://picture", { x: 10, y: 20, png: "%%%" }],
    ["a picture given as a number", "drop://picture", { x: 10, y: 20, png: 5 }],
    ["a picture outside every terminal", "drop://picture", { x: 300, y: 20, png: "iVBORw==" }],
  ])("type nothing for %s", async (_, event, payload) => {
    const host = document.body.appendChild(document.createElement("div"));
    const typed: string[] = [];
    const detach = attachFileDrop(host, { hasSession: () => true, activate: () => {}, type: (text) => typed.push(text) });
    document.elementFromPoint = (x: number, y: number) => (x === 10 && y === 20 ? host : document.body);
    const stop = await takeWindowFileDrops();
    saved.length = 0;
    send(event, payload);
    await Promise.resolve();
    expect(typed).toEqual([]);
    expect(saved).toEqual([]);
    stop();
    detach();
    host.remove();
  });
});
