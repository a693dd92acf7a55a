// Files dropped on a terminal become their paths, quoted for the shell; images that exist only as
// data (a screenshot thumbnail, a picture from a web page) are saved natively first.
import { inDesktopWindow, invoke, listen } from "../bridge";
import { L } from "../i18n/language";
import { base64ToBytes } from "./ptyCommands";

export function hasFiles(data: DataTransfer | null): boolean {
  return !!data && Array.from(data.types).includes("Files");
}

const strictUtf8 = new TextDecoder("utf-8", { fatal: true });

/** The byte's stand-in in a text: U+DC80-U+DCFF, which no UTF-8 text holds and the shell quoting writes back as the byte. */
const byteStandIn = (byte: number) => String.fromCharCode(0xdc00 + byte);

/** UTF-8 bytes as text, each byte that is not part of a character kept as its stand-in. */
function textOfBytes(bytes: Uint8Array): string {
  try {
    return strictUtf8.decode(bytes);
  } catch {
    let text = "";
    for (let i = 0; i < bytes.length; ) {
      const lead = bytes[i];
      const length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
      try {
        text += strictUtf8.decode(bytes.subarray(i, i + length));
        i += length;
      } catch {
        text += byteStandIn(lead);
        i += 1;
      }
    }
    return text;
  }
}

/** Percent escapes decoded as bytes, so a file name that is not UTF-8 keeps its bytes; null for a malformed escape. */
function percentDecoded(text: string): string | null {
  const bytes: number[] = [];
  const encoder = new TextEncoder();
  for (let i = 0; i < text.length; ) {
    if (text[i] === "%") {
      const hex = text.slice(i + 1, i + 3);
      if (!/^[0-9A-Fa-f]{2}$/.test(hex)) return null;
      bytes.push(parseInt(hex, 16));
      i += 3;
    } else {
      const char = String.fromCodePoint(text.codePointAt(i)!);
      bytes.push(...encoder.encode(char));
      i += char.length;
    }
  }
  return textOfBytes(Uint8Array.from(bytes));
}

/** The absolute path of a local "file://" address, else null. */
export function pathFromUrl(text: string): string | null {
  const line = text.trim();
  if (!line.startsWith("file://")) return null;
  let rest = line.slice("file://".length);
  if (rest.startsWith("localhost")) rest = rest.slice("localhost".length);
  const path = percentDecoded(rest);
  return path?.startsWith("/") ? path : null;
}

/** The absolute paths of the file addresses in the drag's address list (else its plain text). */
export function droppedPaths(data: DataTransfer | null): string[] {
  if (!data) return [];
  const list = data.getData("text/uri-list") || data.getData("text/plain") || "";
  return list.split(/[\r\n]+/).flatMap((line) => pathFromUrl(line) ?? []);
}

const BARE = /^[A-Za-z0-9_@%+=:,./-]+$/;
/** Control characters, and the stand-ins of bytes that are not UTF-8. */
const CONTROL = /[\x00-\x1f\x7f\u{dc80}-\u{dcff}]/u;

function hexEscaped(char: string): string {
  if (char === "\\") return "\\\\";
  if (char === "'") return "\\'";
  return CONTROL.test(char) ? `\\x${(char.charCodeAt(0) & 0xff).toString(16).padStart(2, "0")}` : char;
}

/**
 * One shell word that stands for the text exactly. Single quotes keep every character literal, "!"
 * and "$" included; a text with control characters is written as $'…' with \xHH escapes, so a
 * carriage return or Ctrl-U in a name never reaches the shell's line editor raw, and a byte that is
 * not UTF-8 reaches the shell as that byte.
 */
export function shellQuoted(text: string): string {
  if (CONTROL.test(text)) return `$'${Array.from(text, hexEscaped).join("")}'`;
  return `'${text.replaceAll("'", `'\\''`)}'`;
}

/** A path as typed into the shell: bare when every character is safe, else quoted. */
export function quoteForShell(path: string): string {
  return BARE.test(path) ? path : shellQuoted(path);
}

/** Quoted paths separated by blanks, with one blank after; empty for no paths. */
export function textForDrop(paths: readonly string[]): string {
  return paths.length ? `${paths.map(quoteForShell).join(" ")} ` : "";
}

/** The dropped files that are images. */
export function imageFiles(data: DataTransfer | null): File[] {
  return data ? Array.from(data.files).filter((file) => file.type.startsWith("image/")) : [];
}

/** The file's own name, else "screenshot." and an extension made from its type. */
export function nameForImage(file: File): string {
  const name = file.name.trim();
  if (name) return name;
  const slash = file.type.indexOf("/");
  const extension = slash < 0 ? "" : file.type.slice(slash + 1).replace(/[^A-Za-z0-9]/g, "");
  return `screenshot.${extension || "png"}`;
}

/** The file's bytes as standard base64, read by the browser rather than through a string of every byte. */
function base64Of(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const url = String(reader.result);
      resolve(url.slice(url.indexOf(",") + 1));
    };
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

/** Saves each image natively and gives the saved paths; an image that fails is skipped. */
export async function saveImages(files: readonly File[]): Promise<string[]> {
  const paths: string[] = [];
  for (const file of files) {
    try {
      paths.push(await invoke<string>("save_dropped_file", { name: nameForImage(file), data: await base64Of(file) }));
    } catch {
      // the other images still go through
    }
  }
  return paths;
}

/** Keeps a file dropped anywhere from opening in (and navigating away) the window; text drops stay. */
export function blockFileNavigation(target: EventTarget = window): () => void {
  const block = (event: Event) => {
    if (hasFiles((event as DragEvent).dataTransfer)) event.preventDefault();
  };
  target.addEventListener("dragover", block);
  target.addEventListener("drop", block);
  return () => {
    target.removeEventListener("dragover", block);
    target.removeEventListener("drop", block);
  };
}

export interface DropTarget {
  hasSession(): boolean;
  activate(): void;
  /** Types the text into the pane's shell, unsubmitted. */
  type(text: string): void;
}

const RING = "terminal-fileover";

/** The terminal areas that take drops, for the drops the desktop window takes itself. */
const dropAreas = new Map<HTMLElement, DropTarget>();

/** Types the paths into the pane's shell, quoted and unsubmitted; nothing once its session has ended. */
function typePaths(pane: DropTarget, paths: readonly string[]): void {
  const text = textForDrop(paths);
  if (!text || !pane.hasSession()) return;
  pane.activate();
  pane.type(text);
}

/**
 * A browser tab is given a file's bytes and name, never its place: only images can be saved and
 * typed, so the ring says so. The desktop window learns places natively.
 */
function noteForDrag(data: DataTransfer): string | undefined {
  if (inDesktopWindow() || data.types.includes("text/uri-list")) return undefined;
  return L(
    "ブラウザのタブでは、ドロップしたファイルの場所が分かりません。画像だけを保存して、その場所を入力します。",
    "A browser tab cannot see where dropped files are: only images are saved and their paths typed.",
  );
}

/** A terminal area that takes dropped files: it rings while files hover and types their paths. */
export function attachFileDrop(host: HTMLElement, pane: DropTarget): () => void {
  const clearRing = () => {
    host.classList.remove(RING);
    delete host.dataset.dropNote;
  };
  const dragOver = (event: DragEvent) => {
    if (!hasFiles(event.dataTransfer)) return;
    event.preventDefault();
    event.dataTransfer!.dropEffect = "copy";
    host.classList.add(RING);
    const note = noteForDrag(event.dataTransfer!);
    if (note) host.dataset.dropNote = note;
  };
  const drop = async (event: DragEvent) => {
    clearRing();
    if (!hasFiles(event.dataTransfer)) return;
    event.preventDefault();
    if (!pane.hasSession()) return;
    const paths = droppedPaths(event.dataTransfer);
    typePaths(pane, paths.length ? paths : await saveImages(imageFiles(event.dataTransfer)));
  };
  host.addEventListener("dragover", dragOver);
  host.addEventListener("dragleave", clearRing);
  host.addEventListener("drop", drop);
  dropAreas.set(host, pane);
  return () => {
    dropAreas.delete(host);
    host.removeEventListener("dragover", dragOver);
    host.removeEventListener("dragleave", clearRing);
    host.removeEventListener("drop", drop);
  };
}

/** The terminal area drawn at a point of the window given as {x, y} in CSS pixels, if any. */
function areaAt(payload: unknown): [HTMLElement, DropTarget] | undefined {
  const { x, y } = (payload ?? {}) as { x?: unknown; y?: unknown };
  if (typeof x !== "number" || typeof y !== "number" || !Number.isFinite(x) || !Number.isFinite(y)) return undefined;
  const element = document.elementFromPoint(x, y);
  return element ? [...dropAreas].find(([host]) => host.contains(element)) : undefined;
}

/** A picture given as base64 PNG, as a nameless image file; null when the text is not base64. */
function pictureOf(png: string): File | null {
  try {
    return new File([new Uint8Array(base64ToBytes(png))], "", { type: "image/png" });
  } catch {
    return null;
  }
}

/**
 * Files dragged onto the desktop window from a file manager, and pictures from another program:
 * the window takes such drags itself (its web view would hand the page neither the paths nor the
 * picture) and tells where they hover and land. A picture is saved like one from a web page.
 */
export async function takeWindowFileDrops(): Promise<() => void> {
  let ringed: HTMLElement | undefined;
  const ring = (host: HTMLElement | undefined) => {
    if (host === ringed) return;
    ringed?.classList.remove(RING);
    host?.classList.add(RING);
    ringed = host;
  };
  /** The pane the drop landed on, and what it carries under that name. */
  const landed = (payload: unknown, name: "uris" | "png"): [DropTarget, unknown] | undefined => {
    ring(undefined);
    const area = areaAt(payload);
    return area && [area[1], (payload as Record<string, unknown>)[name]];
  };
  const stops = await Promise.all([
    listen<unknown>("drop://hover", (payload) => ring(areaAt(payload)?.[0])),
    listen<unknown>("drop://leave", () => ring(undefined)),
    listen<unknown>("drop://files", (payload) => {
      const [pane, uris] = landed(payload, "uris") ?? [];
      if (!pane || !Array.isArray(uris)) return;
      typePaths(pane, uris.flatMap((uri) => (typeof uri === "string" ? (pathFromUrl(uri) ?? []) : [])));
    }),
    listen<unknown>("drop://picture", (payload) => {
      const [pane, png] = landed(payload, "png") ?? [];
      const picture = typeof png === "string" ? pictureOf(png) : null;
      if (!pane || !picture || !pane.hasSession()) return;
      void saveImages([picture]).then((paths) => typePaths(pane, paths));
    }),
  ]);
  return () => {
    ring(undefined);
    for (const stop of stops) stop();
  };
}
