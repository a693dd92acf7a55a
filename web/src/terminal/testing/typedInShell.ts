// Real interactive shells in a pseudo-terminal (through script(1)), fed keystrokes as a user types
// them, for tests of texts that the page types into a shell.
import { execFileSync } from "node:child_process";

export const LINE_EDITING_SHELLS = [
  ["bash", "--norc", "--noprofile", "-i"],
  ["zsh", "-f", "-i"],
] as const;

/** Types the keystrokes into the shell started in folder (also its HOME), then "exit" and Enter. */
export function typeInShell(shell: readonly string[], folder: string, keys: string): void {
  execFileSync("script", ["-q", "-e", "-c", shell.join(" "), "/dev/null"], {
    input: `${keys}exit\r`,
    cwd: folder,
    env: { PATH: process.env.PATH, HOME: folder, TERM: "xterm", LANG: "C.UTF-8" },
    stdio: ["pipe", "ignore", "ignore"],
    timeout: 10_000,
  });
}

/** Names that break a shell line when typed raw: line ends, Ctrl-U, a paste end, quotes, expansions. */
export const HOSTILE_NAMES = [
  "cr\rtouch marker\r",
  "lf\ntouch marker\n",
  "ctrl-u\x15touch marker\r",
  "paste-end\x1b[201~touch marker\r",
  "quote'd; touch marker",
  "bang!1 !! \x01",
  "$(touch marker)",
  "tick`touch marker`",
  "trailing blank ",
  'dq"\\$HOME',
  "日本語 ファイル",
];
