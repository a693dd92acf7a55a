import type { ILink, ILinkProvider } from "@xterm/xterm";
import { describe, expect, it, vi } from "vitest";
import { commandLineAt } from "./linkCommandLines";
import { installLinks } from "./links";
import { bufferRows } from "./selectionLines";
import { emulatorWith } from "./testing/smallEmulator";

const COLS = 20;

describe("command lines", () => {
  it.each([
    ["one row", "! ls -la", 0, "! ls -la"],
    ["behind a bullet", "⏺ ! git status", 0, "! git status"],
    ["not a command: [", "! [ok] done", 0, undefined],
    ["not a command: no blank", "!ls", 0, undefined],
    // 20 columns: the first row is full, so the next row, indented by the prefix, goes on directly.
    ["a soft-wrapped command", `! echo ${"a".repeat(20)}`, 1, `! echo ${"a".repeat(20)}`],
    // "- ! echo " and 11 letters fill the 20 columns exactly.
    ["indented by one more blank after a full row", "- ! echo aaaaaaaaaaa\r\n   bbb", 1, "! echo aaaaaaaaaaa bbb"],
    ["indented by two more blanks after a full row", "- ! echo aaaaaaaaaaa\r\n    bbb", 1, undefined],
    ["not indented by the prefix", "- ! echo aaaaaaaaaaa\r\nbbb", 1, undefined],
    ["a word that would have fitted above", "- ! echo a\r\n  bbb", 1, undefined],
    ["a word too long for the row above", "- ! echo aaaaaaaaaa\r\n  bbbbbbbb", 1, "! echo aaaaaaaaaa bbbbbbbb"],
    ["a wide word", "- ! echo aaaaaaaaaa\r\n  日本", 1, undefined],
    ["below an empty row", "- ! echo a\r\n\r\n  more", 2, undefined],
  ])("%s", async (_name, text, row, command) => {
    const term = await emulatorWith(text, COLS);
    expect(commandLineAt(bufferRows(term), row, COLS)?.command).toBe(command);
  });
});

/** The links the providers give for a 1-based buffer row, as xterm.js asks for them. */
async function linksOn(providers: ILinkProvider[], y: number): Promise<ILink[]> {
  const all = await Promise.all(
    providers.map((p) => new Promise<ILink[]>((resolve) => p.provideLinks(y, (links) => resolve(links ?? [])))),
  );
  return all.flat();
}

const click = (init: MouseEventInit = {}) => new MouseEvent("mouseup", { clientX: 5, clientY: 6, ...init });

describe("links", () => {
  async function withLinks(text: string, folder?: string) {
    const term = await emulatorWith(text, COLS);
    const actions = { open: vi.fn(), askToOpen: vi.fn(), copy: vi.fn(), folder: () => folder };
    const providers: ILinkProvider[] = [];
    const register = term.registerLinkProvider.bind(term);
    vi.spyOn(term, "registerLinkProvider").mockImplementation((provider) => (providers.push(provider), register(provider)));
    installLinks(term, actions);
    return { term, providers, actions };
  }

  it("gives a web address wrapped over two rows as one link per row, each with the whole address", async () => {
    const { providers, actions } = await withLinks("go https://example.com/abcdef x");
    const [first] = await linksOn(providers, 1);
    const [second] = await linksOn(providers, 2);
    expect(first.text).toBe("https://example.com/abcdef");
    expect(second.text).toBe("https://example.com/abcdef");
    expect([first.range, second.range]).toEqual([
      { start: { x: 4, y: 1 }, end: { x: 20, y: 1 } },
      { start: { x: 1, y: 2 }, end: { x: 9, y: 2 } },
    ]);
    second.activate(click(), second.text);
    expect(actions.copy).toHaveBeenCalledWith("https://example.com/abcdef", expect.any(MouseEvent));
    second.activate(click({ ctrlKey: true, shiftKey: true }), second.text);
    expect(actions.open).toHaveBeenCalledWith("https://example.com/abcdef");
  });

  it("copies a file path with its suffix and opens it under the pane's folder", async () => {
    const { providers, actions } = await withLinks("at src/main.rs:42:7", "/home/u/proj");
    const [link] = await linksOn(providers, 1);
    expect(link.text).toBe("src/main.rs:42:7");
    link.activate(click(), link.text);
    link.activate(click({ ctrlKey: true, shiftKey: true }), link.text);
    expect(actions.copy).toHaveBeenCalledWith("src/main.rs:42:7", expect.any(MouseEvent));
    expect(actions.open).toHaveBeenCalledWith("/home/u/proj/src/main.rs");
  });

  it("copies a command line with or without Ctrl+Shift, from any of its rows", async () => {
    const { providers, actions } = await withLinks("- ! echo aaaaaaaaaaa\r\n   bbb");
    const [link] = await linksOn(providers, 2);
    expect(link.range).toEqual({ start: { x: 4, y: 2 }, end: { x: 6, y: 2 } });
    link.activate(click({ ctrlKey: true, shiftKey: true }), link.text);
    expect(actions.copy).toHaveBeenCalledWith("! echo aaaaaaaaaaa bbb", expect.any(MouseEvent));
    expect(actions.open).not.toHaveBeenCalled();
  });

  it("opens a program's link only for http and https", async () => {
    const { term, actions } = await withLinks("docs");
    const handler = term.options.linkHandler!;
    expect(handler.allowNonHttpProtocols).toBe(false);
    handler.activate(click({ ctrlKey: true, shiftKey: true }), "https://example.com/doc", { start: { x: 1, y: 1 }, end: { x: 4, y: 1 } });
    expect(actions.open).toHaveBeenCalledWith("https://example.com/doc");
  });

  describe("a program's link whose text is an address", () => {
    it.each([
      ["shows another address: asks first", "https://good.example/", "https://evil.example/", true],
      ["shows another path on the same host: asks first", "https://good.example/a", "https://good.example/b", true],
      ["shows its own address without the final slash: opens", "https://good.example", "https://good.example/", false],
      ["shows words: opens", "read the docs", "https://evil.example/", false],
    ])("%s", async (_, shown, target, asks) => {
      // Wrapped over two rows, so the text is read across them.
      const { term, actions } = await withLinks(`${"x".repeat(COLS - 4)}${shown}`);
      const cell = (index: number) => ({ x: (index % COLS) + 1, y: Math.floor(index / COLS) + 1 });
      const range = { start: cell(COLS - 4), end: cell(COLS - 4 + shown.length - 1) };
      term.options.linkHandler!.activate(click({ ctrlKey: true, shiftKey: true }), target, range);
      if (asks) expect(actions.askToOpen).toHaveBeenCalledWith(target, shown);
      else expect(actions.open).toHaveBeenCalledWith(target);
      expect(asks ? actions.open : actions.askToOpen).not.toHaveBeenCalled();
      // A plain click copies the target, as for every link.
      term.options.linkHandler!.activate(click(), target, range);
      expect(actions.copy).toHaveBeenCalledWith(target, expect.any(MouseEvent));
    });
  });
});
