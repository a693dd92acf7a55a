import { Terminal } from "@xterm/xterm";
import { afterEach, describe, expect, it } from "vitest";
import type { ClipboardText } from "./clipboardText";
import { CommandMarks } from "./marks";
import { commandEventFromReport, folderFromReport, installShellIntegration, type ShellReports } from "./shellIntegration";

describe("folder reports", () => {
  it.each([
    ["file://host/home/u", "/home/u"],
    ["file:///tmp", "/tmp"],
    // What the shell percent-encodes comes back exactly.
    ["file://h/home/u/a%2541%20b", "/home/u/a%41 b"],
    ["file://h/home/u/dir%20with%20space", "/home/u/dir with space"],
    ["file://h/home/u/back%5Cslash", "/home/u/back\\slash"],
    ["file://h/home/u/%E6%97%A5%E6%9C%AC%E8%AA%9E", "/home/u/日本語"],
    ["file://my%2Dhost/x", "/x"],
    // A name that is not UTF-8 stays as reported.
    ["file://h/home/%FF%FE", "/home/%FF%FE"],
    ["file://h/a%", "/a%"],
    ["file://h/line%0Abreak", "/line\nbreak"],
  ])("%s gives %s", (payload, folder) => {
    expect(folderFromReport(payload)).toBe(folder);
  });

  it.each(["", "/home/u", "file://host", "file:host/x", "http://host/x", "FILE://h/x"])("%s gives no folder", (payload) => {
    expect(folderFromReport(payload)).toBeNull();
  });
});

describe("command reports", () => {
  it.each([
    ["A", { kind: "prompt" }],
    ["A;cl=m", { kind: "prompt" }],
    ["C", { kind: "start" }],
    ["C;x", { kind: "start" }],
    ["D", { kind: "end", exitCode: 0, seconds: 0 }],
    ["D;0;3", { kind: "end", exitCode: 0, seconds: 3 }],
    ["D;1;0", { kind: "end", exitCode: 1, seconds: 0 }],
    ["D;130", { kind: "end", exitCode: 130, seconds: 0 }],
    ["D;;7", { kind: "end", exitCode: 0, seconds: 7 }],
    ["D;err;x", { kind: "end", exitCode: NaN, seconds: 0 }],
    ["AB", null],
    ["B", null],
    ["Cx", null],
    ["", null],
  ])("%s", (payload, event) => {
    expect(commandEventFromReport(payload)).toEqual(event);
  });
});

const disposeAfter: (() => void)[] = [];
afterEach(() => disposeAfter.splice(0).forEach((dispose) => dispose()));

const OSC = (text: string) => `\x1b]${text}\x07`;
const PROMPT = `${OSC("133;A")}$ `;

/** A terminal with the shell reports installed; what it reported is collected in `seen`. */
function setUp(options: { rows?: number; scrollback?: number } = {}) {
  const term = new Terminal({ cols: 40, rows: options.rows ?? 10, scrollback: options.scrollback ?? 100, allowProposedApi: true });
  const copied: string[] = [];
  const clipboard: ClipboardText = { read: async () => "", write: async (text) => void copied.push(text) };
  const marks = new CommandMarks(term, clipboard);
  const seen = { cwd: [] as string[], starts: 0, done: [] as [number, number, string][], failed: [] as [number, string][] };
  const reports: ShellReports = {
    onCwd: (folder) => seen.cwd.push(folder),
    onCommandStart: () => seen.starts++,
    onCommandDone: (seconds, exitCode, output) => seen.done.push([seconds, exitCode, output]),
    onCommandFailed: (exitCode, text) => seen.failed.push([exitCode, text]),
  };
  const integration = installShellIntegration(term, marks, () => reports);
  disposeAfter.push(() => term.dispose());
  const write = (text: string) => new Promise<void>((resolve) => term.write(text, resolve));
  /** A prompt, the typed command, its output and the end report, as the shell's hooks print them. */
  const run = (command: string, output: string, exitCode: number, seconds = 0) =>
    write(`${PROMPT}${command}\r\n${OSC("133;C")}${output}${OSC(`133;D;${exitCode};${seconds}`)}`);
  return { term, marks, integration, seen, copied, write, run };
}

describe("command marks", () => {
  it("reports each command's output and keeps the last one's, and what a failure printed", async () => {
    const { marks, seen, run } = setUp();
    await run("echo hi", "hi\r\nthere  \r\n", 0, 2);
    expect(seen.done).toEqual([[2, 0, "hi\nthere"]]);
    expect(marks.getLastOutput()).toBe("hi\nthere");

    await run("false", "", 1);
    expect(seen.done[1]).toEqual([0, 1, ""]);
    expect(seen.failed).toEqual([[1, "$ false"]]);
    expect(marks.getLastOutput()).toBe("");

    await run("ls nope", "ls: nope: No such file\r\n", 2);
    expect(seen.failed[1]).toEqual([2, "$ ls nope\nls: nope: No such file"]);
    expect(seen.starts).toBe(3);
  });

  it("takes a failure without a prompt from its output, and an end without a start as a command without output", async () => {
    const { marks, seen, write } = setUp();
    await write(`${OSC("133;C")}boom\r\n${OSC("133;D;3;1")}`);
    expect(seen.done).toEqual([[1, 3, "boom"]]);
    expect(seen.failed).toEqual([[3, "boom"]]);

    await write(`${PROMPT}${OSC("133;D;0;0")}`);
    expect(seen.done[1]).toEqual([0, 0, ""]);
    expect(marks.getLastOutput()).toBe("boom");
  });

  it("keeps the folder the shell reported last and passes every report on", async () => {
    const { integration, seen, write } = setUp();
    expect(integration.lastFolder()).toBe("");
    await write(`${OSC("7;file://h/tmp/a%20b")}${OSC("7;not a folder")}${OSC("7;file://h/srv")}`);
    expect(seen.cwd).toEqual(["/tmp/a b", "/srv"]);
    expect(integration.lastFolder()).toBe("/srv");
  });

  it("jumps between prompts from the first visible line, also after the first ones left the history", async () => {
    const { term, marks, run } = setUp({ rows: 5, scrollback: 12 });
    for (let i = 0; i < 4; i++) await run(`echo ${i}`, `${i}\r\n${i}\r\n`, 0);
    // Prompt lines: 0, 3, 6, 9; the screen shows lines 8 to 12.
    expect(term.buffer.active.viewportY).toBe(8);
    const jumps: number[] = [];
    for (const step of [-1, -1, -1, -1, 1, 1, 1]) {
      marks.jumpToMark(step);
      jumps.push(term.buffer.active.viewportY);
    }
    // The last prompt cannot come to the top: the screen goes no further than its bottom.
    expect(jumps).toEqual([6, 3, 0, 0, 3, 6, 8]);

    // Two more commands push the first prompt's lines out of the history.
    await run("echo 4", "4\r\n4\r\n", 0);
    await run("echo 5", "5\r\n5\r\n", 0);
    term.scrollToTop();
    marks.jumpToMark(1);
    const buffer = term.buffer.active;
    expect(buffer.getLine(buffer.viewportY)?.translateToString(true)).toBe("$ echo 1");
    expect(marks.getLastOutput()).toBe("5\n5");
  });

  it("gives no output once the last command's lines left the history", async () => {
    const { marks, run, write } = setUp({ rows: 3, scrollback: 2 });
    await run("seq", "1\r\n2\r\n", 0);
    expect(marks.getLastOutput()).toBe("1\n2");
    await write("x\r\n".repeat(10));
    expect(marks.getLastOutput()).toBe("");
    marks.copyLastOutput();
  });
});
