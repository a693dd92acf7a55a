import { execFile } from "node:child_process";
import { rm } from "node:fs/promises";
import { promisify } from "node:util";
import { describe, expect, it } from "vitest";
import { makeUserFolders, programPath } from "./harness";

const run = promisify(execFile);

interface Outcome {
  code: number;
  stdout: string;
  stderr: string;
}

/** Runs the program with these arguments; a run that starts the whole program instead of ending is killed. */
async function runProgram(args: string[]): Promise<Outcome> {
  const folders = await makeUserFolders();
  try {
    const { stdout, stderr } = await run(programPath(), args, { env: { ...process.env, ...folders.env }, timeout: 30_000 });
    return { code: 0, stdout, stderr };
  } catch (error) {
    const failed = error as { code?: number; killed?: boolean; stdout: string; stderr: string };
    expect(failed.killed, `ormavel ${args.join(" ")} kept running`).toBeFalsy();
    return { code: failed.code ?? -1, stdout: failed.stdout, stderr: failed.stderr };
  } finally {
    await rm(folders.root, { recursive: true, force: true });
  }
}

describe("command line", () => {
  it.each([
    [["--help"], 0, /^Usage: ormavel .*--serve.*--open-dir/s, ""],
    [["--version"], 0, /^ormavel \d+\.\d+\.\d+\n$/, ""],
    [["--serve=0", "--bogus"], 2, /^$/, "unknown argument: --bogus"],
    [["--serve=99999"], 2, /^$/, "invalid port for --serve"],
  ])("ormavel %j ends at once with status %i", async (args, code, stdout, stderr) => {
    const outcome = await runProgram(args as string[]);
    expect(outcome.code).toBe(code);
    expect(outcome.stdout).toMatch(stdout as RegExp);
    expect(outcome.stderr).toContain(stderr);
  });
});
