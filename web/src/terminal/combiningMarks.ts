// Keeps at most a few combining marks on one character. xterm.js joins every zero-width code
// point onto the cell before it, so one letter followed by 100,000 accents becomes one cell
// that takes the renderer tens of seconds to draw. Text in any script needs a few marks per
// character; the rest of such a run is dropped before the emulator sees it.
//
// A run ends only at a character that xterm.js prints into a cell of its own. Escape sequences,
// controls and bytes xterm.js swallows do not end it, since some of them leave xterm.js joining
// on, so the limiter follows xterm.js's parser states (the VT500 table) to know what is printed.

/** Marks kept on one character; more is decoration or an attack. */
export const MARKS_PER_CELL = 16;

const enum Parse {
  Ground,
  Escape,
  EscapeIntermediate,
  CsiEntry,
  CsiParam,
  CsiIntermediate,
  CsiIgnore,
  OscString,
  DcsEntry,
  DcsParam,
  DcsIntermediate,
  /** DCS ignore and passthrough: both run to the string's end. */
  DcsString,
  SosPmApcString,
}

const ESC = 0x1b;
const BEL = 0x07;
const DEL = 0x7f;

/** Zero-width in xterm.js's tables (and the newer marks it does not know yet): joined onto the cell before. */
const ZERO_WIDTH = /[\p{M}\p{Cf}\u1160-\u11ff]/u;
/** 0 = not looked up yet, 1 = joins, 2 = takes a cell; the BMP is looked up once per code point. */
const bmpKinds = new Uint8Array(0x10000);

function joins(code: number): boolean {
  if (code >= 0x10000) return ZERO_WIDTH.test(String.fromCodePoint(code));
  let kind = bmpKinds[code];
  if (kind === 0) bmpKinds[code] = kind = ZERO_WIDTH.test(String.fromCharCode(code)) ? 1 : 2;
  return kind === 1;
}

const isPrinted = (code: number) => (code >= 0x20 && code < DEL) || code >= 0xa0;

/** Where CSI and DCS go from their parameters and intermediates (a DCS's final byte starts its string). */
interface Introduced {
  entry: Parse;
  intermediate: Parse;
  param: Parse;
  ignore: Parse;
  final: Parse;
}
const CSI: Introduced = { entry: Parse.CsiEntry, intermediate: Parse.CsiIntermediate, param: Parse.CsiParam, ignore: Parse.CsiIgnore, final: Parse.Ground };
const DCS: Introduced = { entry: Parse.DcsEntry, intermediate: Parse.DcsIntermediate, param: Parse.DcsParam, ignore: Parse.DcsString, final: Parse.DcsString };

/** After the introducer or a parameter: a private marker is allowed first only. A code past ASCII is an error. */
function parameterStep(entry: boolean, code: number, to: Introduced): Parse {
  if (code < 0x30) return to.intermediate;
  if (code < 0x3c) return to.param;
  if (code < 0x40) return entry ? to.param : to.ignore;
  return code < DEL ? to.final : Parse.Ground;
}

/** After an intermediate: parameters are out of place there. */
function intermediateStep(code: number, to: Introduced): Parse {
  if (code < 0x40) return to.ignore;
  return code < DEL ? to.final : Parse.Ground;
}

/** The parser's state after `code` arrives in `state` (not for codes printed in Ground). */
function nextState(state: Parse, code: number): Parse {
  // what every state does
  if (code === ESC) return Parse.Escape;
  if (code === 0x18 || code === 0x1a) return Parse.Ground;
  if (code >= 0x80 && code < 0xa0) {
    if (code === 0x9b) return Parse.CsiEntry;
    if (code === 0x9d) return Parse.OscString;
    if (code === 0x90) return Parse.DcsEntry;
    if (code === 0x98 || code === 0x9e || code === 0x9f) return Parse.SosPmApcString;
    return Parse.Ground;
  }
  const control = code < 0x20 || code === DEL;
  // A code past ASCII in a sequence is an error that xterm.js swallows, unless the state ignores it.
  const wide = code >= 0xa0;
  switch (state) {
    case Parse.Ground:
      return Parse.Ground;
    case Parse.Escape:
      if (control) return state;
      if (code < 0x30) return Parse.EscapeIntermediate;
      if (code === 0x5b) return Parse.CsiEntry;
      if (code === 0x5d) return Parse.OscString;
      if (code === 0x50) return Parse.DcsEntry;
      if (code === 0x58 || code === 0x5e || code === 0x5f) return Parse.SosPmApcString;
      return Parse.Ground;
    case Parse.EscapeIntermediate:
      return control || code < 0x30 ? state : Parse.Ground;
    case Parse.CsiEntry:
    case Parse.CsiParam:
    case Parse.DcsEntry:
    case Parse.DcsParam: {
      const to = state === Parse.CsiEntry || state === Parse.CsiParam ? CSI : DCS;
      return control ? state : parameterStep(state === to.entry, code, to);
    }
    case Parse.CsiIntermediate:
    case Parse.DcsIntermediate:
      return control || code < 0x30 ? state : intermediateStep(code, state === Parse.CsiIntermediate ? CSI : DCS);
    case Parse.CsiIgnore:
      return control || code < 0x40 || wide ? state : Parse.Ground;
    case Parse.OscString:
      return code === BEL ? Parse.Ground : state;
    case Parse.DcsString:
      return state;
    case Parse.SosPmApcString:
      return wide ? Parse.Ground : state;
  }
}

/** The length of the UTF-8 sequence a lead byte starts; 0 for a byte that starts none. */
function sequenceLength(lead: number): number {
  if (lead < 0x80) return 1;
  if (lead < 0xc0) return 0;
  if (lead < 0xe0) return 2;
  if (lead < 0xf0) return 3;
  return lead < 0xf8 ? 4 : 0;
}

/** One pane's limiter: keeps the parser state and the run of marks between writes. */
export class CombiningMarkLimit {
  private state = Parse.Ground;
  /** Marks printed since the last character that took a cell. */
  private marks = 0;
  /** The start of a UTF-8 sequence cut by the end of the last write. */
  private carry: Uint8Array | null = null;

  /** The bytes to hand on now; the input itself when nothing had to change. */
  limit(chunk: Uint8Array): Uint8Array {
    let input = chunk;
    if (this.carry !== null) {
      input = new Uint8Array(this.carry.length + chunk.length);
      input.set(this.carry);
      input.set(chunk, this.carry.length);
      this.carry = null;
    }
    const length = input.length;
    const kept: Uint8Array[] = [];
    let keptFrom = 0;
    let pos = 0;
    while (pos < length) {
      const byte = input[pos];
      if (byte < 0x80) {
        if (this.state === Parse.Ground && byte >= 0x20 && byte < DEL) {
          this.marks = 0;
          pos++;
          while (pos < length && input[pos] >= 0x20 && input[pos] < DEL) pos++;
        } else {
          this.state = nextState(this.state, byte);
          pos++;
        }
        continue;
      }
      const size = sequenceLength(byte);
      if (size === 0) {
        pos++; // a stray byte xterm.js skips
        continue;
      }
      let code = byte & (0xff >> (size + 1));
      let at = pos + 1;
      for (; at < pos + size && at < length && (input[at] & 0xc0) === 0x80; at++) code = (code << 6) | (input[at] & 0x3f);
      if (at === length && at < pos + size) {
        this.carry = input.slice(pos); // the rest comes with the next write
        break;
      }
      if (at < pos + size) {
        pos = at; // cut short: xterm.js drops what it read and reads the next byte afresh
        continue;
      }
      if (size === 2 && code < 0x80) {
        pos++; // overlong: xterm.js drops the lead and reads on from the next byte
        continue;
      }
      if ((size === 3 && (code < 0x800 || (code >= 0xd800 && code <= 0xdfff) || code === 0xfeff)) || (size === 4 && (code < 0x10000 || code > 0x10ffff))) {
        pos = at; // not a character (nor a byte-order mark); xterm.js drops it whole
        continue;
      }
      if (this.state === Parse.Ground && isPrinted(code)) {
        if (!joins(code)) this.marks = 0;
        else if (++this.marks > MARKS_PER_CELL) {
          kept.push(input.subarray(keptFrom, pos));
          keptFrom = at;
        }
      } else {
        this.state = nextState(this.state, code);
      }
      pos = at;
    }
    const end = this.carry === null ? length : length - this.carry.length;
    if (kept.length === 0) return end === chunk.length && input === chunk ? chunk : input.subarray(0, end);
    kept.push(input.subarray(keptFrom, end));
    const out = new Uint8Array(kept.reduce((sum, piece) => sum + piece.length, 0));
    let offset = 0;
    for (const piece of kept) {
      out.set(piece, offset);
      offset += piece.length;
    }
    return out;
  }
}
