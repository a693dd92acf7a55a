// A private sound server for page tests: with_audio.sh's PulseAudio, whose silent speaker's
// monitor is the default microphone, kept until stop() or until this process ends.
import { execFile, spawn } from "node:child_process";
import { copyFile } from "node:fs/promises";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

const run = promisify(execFile);

export async function startPrivateAudio() {
  const script = fileURLToPath(new URL("./with_audio.sh", import.meta.url));
  const child = spawn(script, ["sh", "-c", 'printf "%s\\n%s\\n" "$PULSE_SERVER" "$HOME"; read _ || true'], {
    stdio: ["pipe", "pipe", "ignore"],
  });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  const [server, home] = await new Promise((resolve, reject) => {
    const lines = [];
    createInterface({ input: child.stdout }).on("line", (line) => {
      lines.push(line);
      if (lines.length === 2) resolve(lines);
    });
    child.once("exit", (code) => reject(new Error(`the private sound server did not start (status ${code})`)));
  });
  const env = { ...process.env, PULSE_SERVER: server };
  return {
    env: { PULSE_SERVER: server },
    /** Lets ALSA programs run with that home reach the server (PortAudio's ALSA host API). */
    async leadAlsaTo(otherHome) {
      await copyFile(path.join(home, ".asoundrc"), path.join(otherHome, ".asoundrc"));
    },
    /** Says the text into the speaker, and so into the microphone; resolves when it has been played. */
    async say(text) {
      await run("sh", ["-c", 'espeak-ng --stdout "$1" | paplay', "say", text], { env });
    },
    /** How many programs record from the server right now. */
    async recordings() {
      const { stdout } = await run("pactl", ["list", "short", "source-outputs"], { env });
      return stdout.split("\n").filter((line) => line.trim() !== "").length;
    },
    async stop() {
      child.stdin.end();
      await exited;
    },
  };
}
