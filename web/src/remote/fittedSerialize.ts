// A pane's screen as text small enough for a phone's snapshot.
import { bytesToBase64 } from "../terminal/ptyCommands";

/** 200 KiB of UTF-8. */
export const SNAPSHOT_CAP = 204_800;
const SCROLLBACK_STEPS = [300, 150, 60, 20, 0];

const encoder = new TextEncoder();
const decoder = new TextDecoder();

/** The last bytes that fit, starting at a character boundary. */
function tailOf(text: string): string {
  const bytes = encoder.encode(text);
  let start = Math.max(0, bytes.length - SNAPSHOT_CAP);
  while (start < bytes.length && (bytes[start] & 0xc0) === 0x80) start++;
  return decoder.decode(bytes.subarray(start));
}

/**
 * Less and less scrollback until the text fits; when even the bare screen is too large, its tail.
 * A serializer that throws gives the last text it made ("" when none).
 */
export function fittedSerialize(serialize: (scrollback: number) => string): string {
  let last = "";
  for (const scrollback of SCROLLBACK_STEPS) {
    let text: string;
    try {
      text = serialize(scrollback);
    } catch {
      return last;
    }
    if (encoder.encode(text).length <= SNAPSHOT_CAP) return text;
    last = text;
  }
  return tailOf(last);
}

/** Standard padded base64 of the text's UTF-8; "" stays "". */
export function snapshotData(text: string): string {
  return text === "" ? "" : bytesToBase64(encoder.encode(text));
}
