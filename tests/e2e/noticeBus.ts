// A private session bus with a monitor that records every desktop notice sent on it and, when asked,
// a real notification server (dunst on its own virtual display) that answers them.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import path from "node:path";
import { repoRoot } from "./harness";

export class NoticeBus {
  readonly address: string;
  private readonly daemonPid: number;
  private readonly monitor: ChildProcess;
  private readonly server: ChildProcess | undefined;
  private text = "";
  private serverText = "";

  constructor(options: { server?: boolean } = {}) {
    const started = spawnSync("dbus-daemon", ["--session", "--fork", "--print-address=1", "--print-pid=1"], { encoding: "utf8" });
    const [address, pid] = started.stdout.trim().split("\n");
    this.address = address;
    this.daemonPid = Number(pid);
    this.monitor = spawn("dbus-monitor", ["--address", address, "interface='org.freedesktop.Notifications',member='Notify'"]);
    this.monitor.stdout!.on("data", (chunk: Buffer) => (this.text += chunk.toString("utf8")));
    if (options.server) {
      this.server = spawn(path.join(repoRoot, "tests/support/with_display.sh"), ["dunst", "-config", "/dev/null"], {
        detached: true,
        env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: address },
      });
      for (const stream of [this.server.stdout!, this.server.stderr!]) stream.on("data", (chunk: Buffer) => (this.serverText += chunk.toString("utf8")));
    }
  }

  /** What the monitor printed of the Notify calls. */
  get notices(): string {
    return this.text;
  }

  /** What the notification server printed, its complaints about images included. */
  get serverLog(): string {
    return this.serverText;
  }

  /** Whether the notification server has taken its name; asked of the bus, since a call to the name itself would start another server, one without a display. */
  serving(): boolean {
    const asked = spawnSync(
      "dbus-send",
      [`--bus=${this.address}`, "--print-reply", "--dest=org.freedesktop.DBus", "/", "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.Notifications"],
      { encoding: "utf8" },
    );
    return /boolean true/.test(asked.stdout);
  }

  /** How many notices the notification server shows; null when it does not answer. */
  displayed(): number | null {
    const asked = spawnSync("dunstctl", ["count", "displayed"], { encoding: "utf8", env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: this.address } });
    return asked.status === 0 ? Number(asked.stdout.trim()) : null;
  }

  stop(): void {
    this.monitor.kill("SIGTERM");
    // The server's whole group: with_display.sh, its display and dunst.
    if (this.server?.pid) terminate(-this.server.pid);
    terminate(this.daemonPid);
  }
}

function terminate(pid: number): void {
  try {
    process.kill(pid, "SIGTERM");
  } catch {
    // gone already
  }
}
