// Files dropped on a terminal become their paths, quoted for the shell.

export function hasFiles(data: DataTransfer | null): boolean {
  return !!data && Array.from(data.types).includes("Files");
}

function fileUrlPath(line: string): string | null {
  let url: URL;
  try {
    url = new URL(line);
  } catch {
    return null;
  }
  if (url.protocol !== "file:" || (url.hostname !== "" && url.hostname !== "localhost")) return null;
  try {
    return decodeURIComponent(url.pathname);
  } catch {
    return null;
  }
}

/** The absolute paths of the file addresses in the drag's address list (else its plain text). */
export function droppedPaths(data: DataTransfer | null): string[] {
  if (!data) return [];
  const list = data.getData("text/uri-list") || data.getData("text/plain");
  return list
    .split(/\r?\n/)
    .map((line) => line.trim())
    .flatMap((line) => fileUrlPath(line) ?? []);
}

const BARE = /^[A-Za-z0-9_@%+=:,./-]+$/;

function quoteForShell(path: string): string {
  return BARE.test(path) ? path : `'${path.replaceAll("'", `'\\''`)}'`;
}

/** Quoted paths separated by blanks, with one blank after; empty for no paths. */
export function textForDrop(paths: readonly string[]): string {
  return paths.length ? `${paths.map(quoteForShell).join(" ")} ` : "";
}
