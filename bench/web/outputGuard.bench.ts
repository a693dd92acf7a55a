// The output guard's cost on 50 MB of coloured `ls -lR` output, as the page receives it (4 KB
// and 64 KB reads, and as one string), beside xterm.js parsing the same bytes headless.
// Run: npx vitest bench --run --root . --reporter=verbose bench/web/outputGuard.bench.ts
// (MB/s = the data's size over the mean time).
import { Terminal } from "@xterm/headless";
import { bench, describe } from "vitest";
import { OutputGuard } from "../../web/src/terminal/outputGuard";

const DATA_BYTES = 50e6;
const SCREEN = { rows: 50, cols: 200 };

/** `ls -lR --color=always`: folders in bold blue, programs green, links cyan, other files plain. */
function colouredListing(bytes: number): Uint8Array {
  const names = ["lib", "share", "doc", "python3", "locale", "icons", "systemd", "fonts", "zoneinfo", "terminfo", "日本語"];
  const colours = ["01;34", "01;32", "01;36", "", "", ""];
  const lines: string[] = [];
  let size = 0;
  let seed = 1;
  const next = (n: number) => ((seed = (seed * 1103515245 + 12345) >>> 0) >>> 8) % n;
  while (size < bytes) {
    const block: string[] = [`\x1b[0m\x1b[01;34m./${names[next(names.length)]}/${names[next(names.length)]}\x1b[0m:`, `total ${next(9999)}`];
    for (let i = 0; i < 40; i++) {
      const colour = colours[next(colours.length)];
      const name = `${names[next(names.length)]}-${next(100000)}.${["so.6", "h", "py", "gz", "conf"][next(5)]}`;
      const shown = colour ? `\x1b[${colour}m${name}\x1b[0m` : name;
      block.push(`-rw-r--r-- 1 root root ${String(next(10_000_000)).padStart(8)} Jan ${String(1 + next(28)).padStart(2)} 12:${String(next(60)).padStart(2, "0")} ${shown}`);
    }
    const text = block.join("\r\n") + "\r\n\r\n";
    lines.push(text);
    size += text.length;
  }
  return new TextEncoder().encode(lines.join(""));
}

const listing = colouredListing(DATA_BYTES);
const listingText = new TextDecoder().decode(listing);
const chunks = (size: number) => Array.from({ length: Math.ceil(listing.length / size) }, (_, i) => listing.subarray(i * size, (i + 1) * size));
const reads4k = chunks(4096);
const reads64k = chunks(65536);
const utf8 = new TextEncoder();

function guarded(reads: Uint8Array[]): number {
  const guard = new OutputGuard(SCREEN);
  let out = 0;
  for (const read of reads) out += guard.filter(read).length;
  return out;
}

async function parsed(reads: Uint8Array[]): Promise<void> {
  const term = new Terminal({ ...SCREEN, allowProposedApi: true, scrollback: 10_000 });
  // waits every 8 MB: xterm.js refuses more than 50 MB pending
  for (let i = 0; i < reads.length; i += 128) {
    for (const read of reads.slice(i, i + 128)) term.write(read);
    await new Promise<void>((resolve) => term.write("", resolve));
  }
  term.dispose();
}

const options = { iterations: 5, time: 0, warmupIterations: 1, warmupTime: 0 };

const escapes = listing.filter((byte) => byte === 0x1b).length;
describe(`output guard on ${(listing.length / 1e6).toFixed(1)} MB of coloured ls -lR (${escapes} escapes)`, () => {
  bench("guard, 4 KB reads", () => void guarded(reads4k), options);
  bench("guard, 64 KB reads", () => void guarded(reads64k), options);
  bench("guard, one string (encode + filter)", () => void new OutputGuard(SCREEN).filter(utf8.encode(listingText)), options);
  bench("xterm.js headless parse, 64 KB reads (for scale)", () => parsed(reads64k), { ...options, iterations: 2 });
});
