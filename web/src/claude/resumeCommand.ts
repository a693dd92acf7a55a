// What to type to pick up a pane's previous work: the same command, or for Claude Code and Codex
// the command that continues the previous conversation.
import { programName, programOf, splitWords, type Word } from "./commandWords";

export const CONTINUE_FLAGS: ReadonlySet<string> = new Set(["--continue", "-c", "--resume", "-r"]);
const TAKES_ID: ReadonlySet<string> = new Set(["--resume", "-r"]);

const NOT_WORTH_RESUMING: ReadonlySet<string> = new Set([
  "ps", "top", "htop", "less", "more", "man", "cat", "tail", "head", "grep", "sleep", "ls", "git", "brew", "sudo", "open", "clear",
]);

export function notWorthResuming(command: string): boolean {
  const program = programName(command);
  return program === "" || NOT_WORTH_RESUMING.has(program);
}

/** The word after "--resume" or "-r" when it is not another option. */
function resumedWord(words: readonly Word[], at: number): Word | undefined {
  const next = words[at + 1];
  return TAKES_ID.has(words[at].value) && next && !next.value.startsWith("-") ? next : undefined;
}

/** The session id a claude command line resumes, if it names one. */
export function resumedSessionId(command: string): string | undefined {
  const words = splitWords(command);
  for (let i = 1; i < words.length; i++) {
    const id = resumedWord(words, i);
    if (id) return id.value;
  }
  return undefined;
}

/** Whether the command starts Claude Code with one of its continue flags. */
export function continuesClaude(command: string): boolean {
  const words = splitWords(command);
  return programOf(words) === "claude" && words.slice(1).some((w) => CONTINUE_FLAGS.has(w.value));
}

/** A saved record's session id is typed into a shell: only a plain word is taken. */
const SESSION_ID = /^[A-Za-z0-9_-]{1,128}$/;

/** Kept words are typed back as they stood, so their quoting holds. */
export function resumeCommand(command: string, knownSessionId?: string): string {
  const words = splitWords(command);
  const program = programOf(words);
  if (program === "claude") {
    const kept: string[] = [];
    let found: Word | undefined;
    for (let i = 1; i < words.length; i++) {
      if (!CONTINUE_FLAGS.has(words[i].value)) {
        kept.push(words[i].raw);
        continue;
      }
      const id = resumedWord(words, i);
      if (id) {
        found ??= id;
        i++;
      }
    }
    const known = knownSessionId !== undefined && SESSION_ID.test(knownSessionId) ? knownSessionId : undefined;
    const id = known ?? found?.raw;
    return ["claude", ...kept, ...(id ? ["--resume", id] : ["--continue"])].join(" ");
  }
  if (program === "codex") return words[1]?.value === "resume" ? command.trim() : "codex resume --last";
  return command.trim();
}
