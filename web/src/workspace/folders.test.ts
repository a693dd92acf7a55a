import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, afterEach, describe, expect, it } from "vitest";
import { HOSTILE_NAMES, LINE_EDITING_SHELLS, typeInShell } from "../terminal/testing/typedInShell";
import { changeFolderCommand, comparableFolder, homeRelative, setHomeFolder } from "./folders";

describe("folder texts", () => {
  afterEach(() => setHomeFolder(""));

  it.each([
    ["/home/u/src/", "~/src"],
    ["/home/u", "~"],
    ["~/src//", "~/src"],
    ["/opt/x", "/opt/x"],
    ["/home/ux/a", "/home/ux/a"],
    ["/home/other/src", "/home/other/src"],
    ["/Users/u", "/Users/u"],
    ["/root/x", "/root/x"],
  ])("%j compares as %j when home is /home/u", (folder, comparable) => {
    setHomeFolder("/home/u/");
    expect(comparableFolder(folder)).toBe(comparable);
  });

  it.each([
    ["/root", "/root/x", "~/x"],
    ["/", "/etc", "/etc"],
    [42, "/home/u", "/home/u"],
    ["relative/home", "relative/home/x", "relative/home/x"],
  ])("home %j shows %j as %j", (home, folder, shown) => {
    setHomeFolder(home);
    expect(homeRelative(folder)).toBe(shown);
  });

  it("types nothing for a blank folder and keeps ~ as the home folder", () => {
    expect(changeFolderCommand("  ")).toBe("");
    expect(changeFolderCommand(" ~ ")).toBe('cd "$HOME"\n');
    expect(changeFolderCommand("~/a b")).toBe(`cd "$HOME"/'a b'\n`);
  });
});

describe("the change-folder command in real interactive shells", () => {
  const home = mkdtempSync(join(tmpdir(), "ormavel-cd-"));
  afterAll(() => rmSync(home, { recursive: true, force: true }));
  const names = [`quote"d`, "back\\slash", "tick`s", "dollar$HOME", "bang!1", "it's", "a b", "semi;colon", "$(touch pwned)"];
  for (const name of names) mkdirSync(join(home, name));

  /** What the shell prints for pwd after the typed command, as an interactive shell reading typed lines. */
  const pwdAfter = (shell: string[], command: string) =>
    execFileSync(shell[0], shell.slice(1), {
      input: `${command}pwd\n`,
      env: { PATH: process.env.PATH, HOME: home, TERM: "dumb" },
      cwd: "/",
      encoding: "utf8",
      stdio: ["pipe", "pipe", "ignore"],
    })
      .trim()
      .split("\n")
      .pop();

  const shells = [
    ["bash", "--norc", "--noprofile", "-i"],
    ["zsh", "-f", "-i"],
    ["sh", "-i"],
  ];
  it.each(shells.flatMap((shell) => names.map((name) => [shell[0], name, shell] as const)))(
    "%s changes into %j",
    (_, name, shell) => {
      expect(pwdAfter([...shell], changeFolderCommand(join(home, name)))).toBe(join(home, name));
      expect(pwdAfter([...shell], changeFolderCommand(`~/${name}`))).toBe(join(home, name));
    },
  );

  it("runs nothing that the folder text spells", () => {
    expect(() => execFileSync("test", ["-e", join(home, "pwned")])).toThrow();
  });
});

describe("the change-folder command typed into line-editing shells", () => {
  const home = mkdtempSync(join(tmpdir(), "ormavel-cd-"));
  afterAll(() => rmSync(home, { recursive: true, force: true }));
  for (const name of HOSTILE_NAMES) mkdirSync(join(home, name));

  it.each(LINE_EDITING_SHELLS.map((shell) => [shell[0], shell] as const))(
    "%s lands in each folder, named however it is, and runs nothing it spells",
    (_, shell) => {
      const lines = HOSTILE_NAMES.map((name, i) => `${changeFolderCommand(join(home, name))}pwd > "$HOME"/pwd-${i}\r`);
      typeInShell(shell, home, lines.join(""));
      HOSTILE_NAMES.forEach((name, i) => expect(readFileSync(join(home, `pwd-${i}`), "utf8"), name).toBe(`${join(home, name)}\n`));
      // A command that escaped would have run in whichever folder the shell was in.
      expect(readdirSync(home, { recursive: true }).filter((path) => String(path).split("/").pop() === "marker")).toEqual([]);
    },
  );
});
