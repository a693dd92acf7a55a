import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { TerminalController } from "../terminal/terminalController";
import { copySelection, pasteClipboard, selectAll, type ClipboardContext } from "./clipboardActions";
import { focusedTextField } from "./dispatcher";

interface FakeTerminal {
  selection: string;
  selectedAt: number;
  pasted: string[];
  selectedAll: boolean;
  controller: TerminalController;
}

function terminal(selection = "", selectedAt = 0): FakeTerminal {
  const fake: FakeTerminal = { selection, selectedAt, pasted: [], selectedAll: false, controller: undefined! };
  fake.controller = {
    getSelection: () => fake.selection,
    selectedAt: () => fake.selectedAt,
    paste: (text: string) => void fake.pasted.push(text),
    selectAll: () => void (fake.selectedAll = true),
  } as Partial<TerminalController> as TerminalController;
  return fake;
}

/** A clipboard whose read answers only when the test says so. */
function clipboard(text = "") {
  const written: string[] = [];
  let answer: (text: string) => void = () => {};
  let fail: (reason: Error) => void = () => {};
  return {
    written,
    clipboard: {
      read: () => new Promise<string>((resolve, reject) => ((answer = resolve), (fail = reject))),
      write: async (t: string) => void written.push(t),
    },
    answer: (value = text) => answer(value),
    fail: () => fail(new Error("denied")),
  };
}

function context(board: ReturnType<typeof clipboard>, terminals: FakeTerminal[], active: () => FakeTerminal | undefined): ClipboardContext {
  return {
    clipboard: board.clipboard,
    focusedField: focusedTextField,
    activeController: () => active()?.controller,
    controllers: () => terminals.map((t) => t.controller),
  };
}

function field(tag: "input" | "textarea", value: string, selection: [number, number] = [0, 0]): HTMLInputElement | HTMLTextAreaElement {
  const element = document.createElement(tag);
  element.value = value;
  document.body.append(element);
  element.focus();
  element.setSelectionRange(...selection);
  return element;
}

// The page's editing command as the web views have it; this DOM has none.
beforeEach(() => {
  document.execCommand = (command: string, _ui?: boolean, value?: string) => {
    const target = document.activeElement;
    if (command !== "insertText" || !(target instanceof HTMLInputElement)) return false;
    target.setRangeText(value ?? "", target.selectionStart!, target.selectionEnd!, "end");
    return true;
  };
});

afterEach(() => {
  document.body.replaceChildren();
  Reflect.deleteProperty(document, "execCommand");
});

describe("copy", () => {
  const cases: { name: string; setup(): { terminals: FakeTerminal[]; active?: FakeTerminal }; copied: string[] }[] = [
    {
      name: "a focused field's selected text, not a terminal's",
      setup: () => {
        field("input", "hello world", [6, 11]);
        const t = terminal("terminal text", 5);
        return { terminals: [t], active: t };
      },
      copied: ["world"],
    },
    {
      name: "nothing from a focused field without a selection",
      setup: () => {
        field("textarea", "hello", [2, 2]);
        const t = terminal("terminal text", 5);
        return { terminals: [t], active: t };
      },
      copied: [],
    },
    {
      name: "the active terminal's selection before a more recent one elsewhere",
      setup: () => {
        const [a, b] = [terminal("active", 1), terminal("other", 9)];
        return { terminals: [a, b], active: a };
      },
      copied: ["active"],
    },
    {
      name: "the most recent selection of any terminal when the active one has none",
      setup: () => {
        const [a, older, newer, cleared] = [terminal("", 0), terminal("older", 3), terminal("newer", 7), terminal("", 9)];
        return { terminals: [a, older, newer, cleared], active: a };
      },
      copied: ["newer"],
    },
    {
      name: "the terminals' selection when the focus is in a terminal's own input area",
      setup: () => {
        const area = field("textarea", "", [0, 0]);
        const xterm = document.createElement("div");
        xterm.className = "xterm";
        document.body.append(xterm);
        xterm.append(area);
        area.focus();
        const t = terminal("from the pane", 2);
        return { terminals: [t], active: t };
      },
      copied: ["from the pane"],
    },
    {
      name: "nothing when no terminal has a selection",
      setup: () => {
        const t = terminal("", 0);
        return { terminals: [t, terminal("", 4)], active: t };
      },
      copied: [],
    },
  ];

  it.each(cases)("copies $name", async ({ setup, copied }) => {
    const board = clipboard();
    const { terminals, active } = setup();
    await copySelection(context(board, terminals, () => active));
    expect(board.written).toEqual(copied);
  });

  it("ignores a failed write", async () => {
    const t = terminal("text", 1);
    const failing: ClipboardContext = {
      clipboard: { read: async () => "", write: () => Promise.reject(new Error("no clipboard")) },
      focusedField: () => null,
      activeController: () => t.controller,
      controllers: () => [t.controller],
    };
    await expect(copySelection(failing)).resolves.toBeUndefined();
  });
});

describe("paste", () => {
  it("goes into the field that had the focus when the action came, which takes the focus again", async () => {
    const board = clipboard("pasted");
    const first = field("input", "one two", [4, 7]);
    const t = terminal();
    const done = pasteClipboard(context(board, [t], () => t));
    const second = field("textarea", "other");
    board.answer();
    await done;
    expect(first.value).toBe("one pasted");
    expect(document.activeElement).toBe(first);
    expect(second.value).toBe("other");
    expect(t.pasted).toEqual([]);
  });

  it("goes into the terminal that is active when the read completes", async () => {
    const board = clipboard("ls -l\n");
    const [a, b] = [terminal(), terminal()];
    let active = a;
    const done = pasteClipboard(context(board, [a, b], () => active));
    active = b;
    board.answer();
    await done;
    expect(a.pasted).toEqual([]);
    expect(b.pasted).toEqual(["ls -l\n"]);
  });

  const empty = (board: ReturnType<typeof clipboard>) => board.answer("");
  const failed = (board: ReturnType<typeof clipboard>) => board.fail();
  const nothing = [
    { name: "an empty clipboard into a field", settle: empty, target: "field" },
    { name: "a failed read into a field", settle: failed, target: "field" },
    { name: "an empty clipboard into a terminal", settle: empty, target: "terminal" },
    { name: "a failed read into a terminal", settle: failed, target: "terminal" },
  ];
  it.each(nothing)("changes nothing on $name", async ({ settle, target }) => {
    const board = clipboard();
    const t = terminal();
    const input = target === "field" ? field("input", "kept", [4, 4]) : null;
    const done = pasteClipboard(context(board, [t], () => t));
    settle(board);
    await done;
    expect(input?.value ?? "kept").toBe("kept");
    expect(t.pasted).toEqual([]);
  });
});

describe("select all", () => {
  it("selects the whole focused field, and the active terminal without one", () => {
    const t = terminal();
    const ctx = context(clipboard(), [t], () => t);
    const input = field("input", "everything", [2, 3]);
    selectAll(ctx);
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, 10]);
    expect(t.selectedAll).toBe(false);

    input.blur();
    selectAll(ctx);
    expect(t.selectedAll).toBe(true);
  });
});
