// A real Secret Service for page tests: with_keyring.sh's private bus and unlocked
// gnome-keyring-daemon, kept until stop() or until this process ends (its standard input closes).
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

export async function startPrivateKeyring() {
  const script = fileURLToPath(new URL("./with_keyring.sh", import.meta.url));
  const child = spawn(script, ["sh", "-c", 'echo "$DBUS_SESSION_BUS_ADDRESS"; read _ || true'], {
    stdio: ["pipe", "pipe", "ignore"],
  });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  const address = await new Promise((resolve, reject) => {
    createInterface({ input: child.stdout }).once("line", resolve);
    child.once("exit", (code) => reject(new Error(`the private keyring did not start (status ${code})`)));
  });
  return {
    /** For the program under test and for secret-tool. */
    env: { DBUS_SESSION_BUS_ADDRESS: address },
    async stop() {
      child.stdin.end();
      await exited;
    },
  };
}
