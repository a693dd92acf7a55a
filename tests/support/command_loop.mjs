// A fake server run as a child process: its first line says where it listens, then each line on
// standard input is one JSON command answered by one JSON line; the end of input closes it.
import { createInterface } from "node:readline";
import { pathToFileURL } from "node:url";

/** True when the module at url is the script node was started with. */
export function isMainModule(url) {
  return url === pathToFileURL(process.argv[1] ?? "").href;
}

/** handle returns the answer to a command, or nothing for { ok: true }; a throw answers { error }. */
export async function serveCommands(fake, hello, handle) {
  process.stdout.write(JSON.stringify(hello) + "\n");
  for await (const line of createInterface({ input: process.stdin })) {
    if (!line.trim()) continue;
    let out;
    try {
      out = handle(JSON.parse(line)) ?? { ok: true };
    } catch (error) {
      out = { error: String(error) };
    }
    process.stdout.write(JSON.stringify(out) + "\n");
  }
  await fake.close();
  process.exit(0);
}
