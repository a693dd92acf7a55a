// A private bus standing in for the system bus, with the compiled fake logind of the program's
// build on it: the program reaches it through DBUS_SYSTEM_BUS_ADDRESS.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";
import { expect } from "vitest";
import { programPath } from "./harness";

/** One inhibitor as logind's ListInhibitors gives it. */
export interface HeldInhibitor {
  what: string;
  who: string;
  why: string;
  mode: string;
  pid: number;
}

export class FakeLogind {
  readonly env: Record<string, string>;
  private readonly address: string;
  private readonly busPid: number;
  private readonly fake: ChildProcess;
  private output = "";

  private constructor() {
    const program = path.resolve(path.dirname(programPath()), "../platform/fake_logind");
    if (!existsSync(program)) throw new Error(`no fake logind at ${program}: build the fake_logind target`);
    const started = spawnSync("dbus-daemon", ["--session", "--fork", "--print-address=1", "--print-pid=1"], { encoding: "utf8" });
    const [address, pid] = started.stdout.trim().split("\n");
    this.address = address;
    this.busPid = Number(pid);
    this.env = { DBUS_SYSTEM_BUS_ADDRESS: address };
    this.fake = spawn(program, [], { env: { ...process.env, ...this.env }, stdio: ["ignore", "pipe", "inherit"] });
    this.fake.stdout!.on("data", (chunk: Buffer) => (this.output += chunk.toString("utf8")));
  }

  /** Started, once it owns its name on the bus. */
  static async start(): Promise<FakeLogind> {
    const logind = new FakeLogind();
    await expect.poll(() => logind.output).toContain("ready\n");
    return logind;
  }

  /** What logind holds now, asked as any client would. */
  inhibitors(): HeldInhibitor[] {
    const asked = spawnSync(
      "gdbus",
      ["call", "--address", this.address, "--dest", "org.freedesktop.login1", "--object-path", "/org/freedesktop/login1",
        "--method", "org.freedesktop.login1.Manager.ListInhibitors"],
      { encoding: "utf8" },
    );
    const items = asked.stdout.matchAll(/\('([^']*)', '([^']*)', '([^']*)', '([^']*)', (?:uint32 )?\d+, (?:uint32 )?(\d+)\)/g);
    return [...items].map(([, what, who, why, mode, pid]) => ({ what, who, why, mode, pid: Number(pid) }));
  }

  stop(): void {
    this.fake.kill("SIGTERM");
    try {
      process.kill(this.busPid, "SIGTERM");
    } catch {
      // gone already
    }
  }
}
