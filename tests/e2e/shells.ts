// The shells a pane runs in these tests, each with a plain "$ " prompt: zsh and bash report their
// folder and commands through the program's start-up files (the prompt set in the user's own file,
// which those read); sh reports nothing, so its folder is the one its process is in.
import { writeFile } from "node:fs/promises";
import path from "node:path";
import type { UserFolders } from "./harness";

export interface TestShell {
  name: string;
  program: string;
  /** The user's start-up file and the line in it that sets the prompt. */
  userFile?: { name: string; text: string };
}

export const ZSH: TestShell = { name: "zsh", program: "/usr/bin/zsh", userFile: { name: ".zshrc", text: "PROMPT='$ '\n" } };
export const BASH: TestShell = { name: "bash", program: "/usr/bin/bash", userFile: { name: ".bashrc", text: "PS1='$ '\n" } };
// A login sh reads ~/.profile after /etc/profile, which gives root "# ".
export const SH: TestShell = { name: "sh", program: "/bin/sh", userFile: { name: ".profile", text: "PS1='$ '\n" } };

/** The shells whose commands are marked. */
export const REPORTING_SHELLS = [ZSH, BASH];

/** Writes the shell's user file into the home folder; the program's environment that starts it. */
export async function shellEnv(folders: UserFolders, shell: TestShell): Promise<Record<string, string>> {
  if (shell.userFile) await writeFile(path.join(folders.env.HOME, shell.userFile.name), shell.userFile.text);
  return { SHELL: shell.program };
}
