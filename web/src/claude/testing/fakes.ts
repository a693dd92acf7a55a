// A pane's terminal and the native commands, as the tests of this folder need them.
import { vi } from "vitest";
import type { TerminalController } from "../../terminal/terminalController";
import type { ClaudeLinks, ClaudePort, LogFreshness } from "../claudeCommands";

export interface FakeTerminal {
  controller: TerminalController;
  lines: string[];
  typed: string[];
  echoed: string[];
}

/** A terminal whose screen the test sets; typing shows nothing unless echoTyping is set. */
export function fakeTerminal(ptyId: number | null, lines: string[] = ["$ "], echoTyping = false): FakeTerminal {
  const fake: FakeTerminal = { lines, typed: [], echoed: [], controller: undefined as unknown as TerminalController };
  fake.controller = {
    write: (text: string) => {
      fake.typed.push(text);
      if (echoTyping) fake.lines.push(text);
    },
    echoLocal: (text: string) => fake.echoed.push(text),
    getScreenLines: () => [...fake.lines],
    ptyId: () => ptyId,
  } as Partial<TerminalController> as TerminalController;
  return fake;
}

export function fakePort(
  commands: () => Map<number, string> = () => new Map(),
  freshness: LogFreshness = { claudeAt: null, ormavelAt: null, ormavelPath: null },
  links: () => ClaudeLinks = () => ({ sessions: [], messages: [] }),
) {
  return {
    foregroundCommands: vi.fn(async () => commands()),
    freshness: vi.fn(async () => freshness),
    links: vi.fn(async () => links()),
  } satisfies ClaudePort;
}
