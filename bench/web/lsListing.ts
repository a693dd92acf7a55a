// Deterministic `ls -lR` output as it reaches a pipe (no colour): a header per folder, "total N",
// then one aligned line per entry with permissions, links, owner, group, size, date and name.

/** xorshift32: the same listing on every run and machine. */
function random(seed: number): (n: number) => number {
  let state = seed >>> 0 || 1;
  return (n) => {
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    return state % n;
  };
}

const WORDS = [
  "lib", "share", "doc", "include", "python3", "dist", "packages", "locale", "man", "icons", "hicolor",
  "x86_64-linux-gnu", "systemd", "perl5", "fonts", "truetype", "dejavu", "zoneinfo", "America", "terminfo",
  "bash-completion", "completions", "pkgconfig", "cmake", "gtk-4.0", "applications", "mime", "glib-2.0",
  "schemas", "node_modules", "typescript", "webkitgtk", "gstreamer-1.0", "plugins", "themes", "Adwaita",
];
const EXTENSIONS = ["", ".so.6", ".h", ".py", ".gz", ".conf", ".txt", ".json", ".png", ".svg", ".mo", ".js", ".d.ts", ".1.gz"];
const USERS = [["root", "root"], ["root", "root"], ["daemon", "daemon"], ["builder", "staff"], ["www-data", "www-data"]];
const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

interface Entry {
  mode: string;
  links: string;
  owner: string;
  group: string;
  size: string;
  date: string;
  name: string;
}

function entryName(pick: (n: number) => number, directory: boolean): string {
  const parts = 1 + pick(3);
  const words = Array.from({ length: parts }, () => WORDS[pick(WORDS.length)]);
  const joiner = ["-", "_", "."][pick(3)];
  let name = words.join(joiner);
  if (pick(4) === 0) name += String(pick(1000));
  return directory ? name : name + EXTENSIONS[pick(EXTENSIONS.length)];
}

function entry(pick: (n: number) => number): Entry {
  const kind = pick(10);
  const directory = kind < 2;
  const link = kind === 2;
  const [owner, group] = USERS[pick(USERS.length)];
  const size = directory ? 4096 : link ? 7 + pick(40) : pick(10) < 7 ? pick(40_000) : pick(90_000_000);
  const recent = pick(3) === 0;
  const day = String(1 + pick(28)).padStart(2, " ");
  const when = recent
    ? `${String(pick(24)).padStart(2, "0")}:${String(pick(60)).padStart(2, "0")}`
    : ` ${2015 + pick(10)}`;
  const name = entryName(pick, directory);
  return {
    mode: directory ? "drwxr-xr-x" : link ? "lrwxrwxrwx" : ["-rw-r--r--", "-rwxr-xr-x", "-rw-------"][pick(3)],
    links: String(directory ? 2 + pick(30) : 1),
    owner,
    group,
    size: String(size),
    date: `${MONTHS[pick(12)]} ${day} ${when}`,
    name: link ? `${name} -> ../${entryName(pick, false)}` : name,
  };
}

/** One folder's block, with its columns aligned the way ls aligns them. */
function folderBlock(pick: (n: number) => number, path: string): string {
  const entries = Array.from({ length: 3 + pick(40) }, () => entry(pick));
  const width = (key: keyof Entry) => Math.max(...entries.map((e) => e[key].length));
  const [links, owner, group, size] = [width("links"), width("owner"), width("group"), width("size")];
  const blocks = entries.reduce((sum, e) => sum + Math.ceil(Number(e.size) / 4096) * 4, 0);
  const lines = entries.map(
    (e) =>
      `${e.mode} ${e.links.padStart(links)} ${e.owner.padEnd(owner)} ${e.group.padEnd(group)} ${e.size.padStart(size)} ${e.date} ${e.name}`,
  );
  return `${path}:\ntotal ${blocks}\n${lines.join("\n")}\n`;
}

/** About `bytes` of listing (whole lines, never more), the same bytes every time. */
export function lsListing(bytes: number): Buffer {
  const pick = random(20261217);
  const parts: string[] = [];
  let size = 0;
  // A tree in ls's order would need the whole tree first; four children a folder keep paths short.
  const folders = ["."];
  for (let n = 0; size < bytes; n++) {
    const path = n === 0 ? "." : `${folders[(n - 1) >> 2]}/${entryName(pick, true)}`;
    folders.push(path);
    const block = (n === 0 ? "" : "\n") + folderBlock(pick, path);
    parts.push(block);
    size += Buffer.byteLength(block);
  }
  return wholeLines(Buffer.from(parts.join("")), bytes);
}

/** The longest prefix of whole lines that holds at most `bytes`. */
export function wholeLines(data: Buffer, bytes: number): Buffer {
  return data.subarray(0, data.lastIndexOf(10, bytes - 1) + 1);
}
