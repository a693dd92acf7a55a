// Clamps the counts of the few control sequences that xterm.js carries out one step per count
// (scroll, insert or delete lines, tab, repeat), so one line of output such as
// `printf '\e[2147483647b'` cannot keep the page busy for minutes. Anything larger than the
// screen gives the same screen as the screen's size, so the clamp changes nothing one can see.
// Runs of combining marks are cut first (see combiningMarks.ts), for the same reason.
//
// The guard follows xterm.js's parser only as far as it must: an ESC (or the one-code C1 CSI)
// starts a sequence wherever it stands, and only a CSI whose first parameter is larger than
// the screen is held back until its final byte shows whether the count must shrink.

import { CombiningMarkLimit } from "./combiningMarks";

/** What the guard reads the bounds from at each decision; a Terminal will do. */
export interface ScreenSize {
  readonly rows: number;
  readonly cols: number;
}

const enum State {
  /** Outside any sequence that may need a change. */
  Ground,
  /** After ESC, before "[". */
  Escape,
  /** After the CSI introducer, before the first parameter. */
  Entry,
  /** In the first parameter's digits (held). */
  First,
  /** After a first parameter too large for every bound, in the rest of the parameters (held). */
  Rest,
}

const ESC = 0x1b;
/** The C1 CSI: U+009B, which is C2 9B in UTF-8. */
const C1_CSI = 0x9b;
const C1_LEAD = 0xc2;
const CAN = 0x18;
const SUB = 0x1a;
const DEL = 0x7f;
/** xterm.js saturates parameters here. */
const MAX_PARAM = 0x7fffffff;
/** A held sequence longer than this is no real program's: its first count is cut without waiting for the end. */
const HELD_LIMIT = 512;

const isDigit = (byte: number) => byte >= 0x30 && byte <= 0x39;
const isFinal = (byte: number) => byte >= 0x40 && byte <= 0x7e;
/** C0 controls and DEL that xterm.js carries out (or skips) inside a sequence without leaving it. */
const staysInSequence = (byte: number) => (byte < 0x20 && byte !== CAN && byte !== SUB && byte !== ESC) || byte === DEL;
const ascii = (text: string) => Uint8Array.from(text, (ch) => ch.charCodeAt(0));

/**
 * The largest count that still changes what the screen shows, for the CSI sequences without
 * prefix or intermediates whose handlers loop once per count in xterm.js 6.
 */
function clampedCount(final: number, count: number, { rows, cols }: ScreenSize): number {
  switch (final) {
    case 0x4c: // L insert lines
    case 0x4d: // M delete lines
    case 0x53: // S scroll up
    case 0x54: // T scroll down
      return Math.min(count, rows);
    case 0x49: // I tab forward
    case 0x5a: // Z tab back
      return Math.min(count, cols);
    case 0x62: {
      // b repeat: a full screen of the character, keeping the count's remainder by the width so
      // the cursor ends in the same column
      const screen = rows * cols;
      return count <= screen ? count : screen + ((count - screen) % cols);
    }
    default:
      return count;
  }
}

/** One pane's guard: keeps the parse state between writes, so a sequence split anywhere is still seen whole. */
export class OutputGuard {
  private state = State.Ground;
  /** The first parameter, saturated as xterm.js does. */
  private count = 0;
  /** The held part of a sequence cut by the end of the last write. */
  private carry: Uint8Array | null = null;
  /** Where in `carry` the first parameter's digits end. */
  private carriedFirstEnd = 0;
  /** The first parameter's digits were dropped (a flood of them): they are written back as a number. */
  private firstDropped = false;
  /** The last write ended in C2, which a 9B at the start of this one makes a CSI. */
  private endedInLead = false;
  private readonly marks = new CombiningMarkLimit();

  // Per write: the bytes being read, and what of them is already decided.
  private input: Uint8Array = new Uint8Array(0);
  private pieces: Uint8Array[] = [];
  private emitFrom = 0;
  private heldStart = 0;
  private firstEnd = 0;

  constructor(private readonly screen: ScreenSize) {}

  /** The bytes to hand the emulator now; the input itself when nothing had to change. */
  filter(data: Uint8Array): Uint8Array {
    const chunk = this.marks.limit(data);
    let input = chunk;
    let pos = 0;
    if (this.carry !== null) {
      input = new Uint8Array(this.carry.length + chunk.length);
      input.set(this.carry);
      input.set(chunk, this.carry.length);
      pos = this.carry.length;
      this.heldStart = 0;
      this.firstEnd = this.carriedFirstEnd;
      this.carry = null;
    }
    this.input = input;
    this.pieces = [];
    this.emitFrom = 0;
    const length = input.length;
    let nextC1 = -1;

    while (pos < length) {
      const byte = input[pos];
      switch (this.state) {
        case State.Ground: {
          let esc = input.indexOf(ESC, pos);
          if (esc < 0) esc = length;
          if (nextC1 < pos) {
            nextC1 = input.indexOf(C1_CSI, pos);
            if (nextC1 < 0) nextC1 = length;
          }
          if (esc < nextC1) {
            this.state = State.Escape;
            pos = esc + 1;
          } else if (nextC1 < length) {
            if (nextC1 > 0 ? input[nextC1 - 1] === C1_LEAD : this.endedInLead) this.state = State.Entry;
            pos = nextC1 + 1;
          } else {
            pos = length;
          }
          break;
        }
        case State.Escape:
          if (byte >= 0x80) {
            this.state = State.Ground; // read again as text
            break;
          }
          if (byte === 0x5b) this.state = State.Entry;
          else if (!staysInSequence(byte) && byte !== ESC) this.state = State.Ground;
          pos++;
          break;
        case State.Entry:
          if (isDigit(byte)) {
            this.state = State.First;
            this.count = 0;
            this.firstDropped = false;
            this.heldStart = this.firstEnd = pos;
            break;
          }
          if (byte >= 0x80) {
            this.state = State.Ground;
            break;
          }
          if (byte === ESC) this.state = State.Escape;
          else if (!staysInSequence(byte)) this.state = State.Ground;
          pos++;
          break;
        case State.First:
        case State.Rest:
          pos = this.readHeld(byte, pos);
          if ((this.state === State.First || this.state === State.Rest) && pos - this.heldStart > HELD_LIMIT) this.cutOverlong(pos);
          break;
      }
    }

    this.endedInLead = length > 0 && input[length - 1] === C1_LEAD;
    let end = length;
    if (this.state === State.First || this.state === State.Rest) {
      end = this.heldStart;
      this.carry = input.slice(this.heldStart);
      this.carriedFirstEnd = this.firstEnd - this.heldStart;
    }
    return this.finish(end);
  }

  /** One step inside a held CSI; returns the next position. */
  private readHeld(byte: number, pos: number): number {
    const input = this.input;
    if (isDigit(byte)) {
      if (this.state === State.Rest) return pos + 1;
      let count = this.count;
      let at = pos;
      for (; at < input.length && isDigit(input[at]); at++) count = Math.min(count * 10 + input[at] - 0x30, MAX_PARAM);
      this.count = count;
      this.firstEnd = at;
      return at;
    }
    if (byte === 0x3b || byte === 0x3a) {
      // ";" or ":" ends the first parameter; a count within every bound needs nothing more
      if (this.state === State.First && this.count <= this.smallestBound()) {
        this.release();
        this.state = State.Ground;
      } else {
        this.state = State.Rest;
      }
      return pos + 1;
    }
    if (staysInSequence(byte)) return pos + 1;
    if (byte >= 0x80) {
      // any other code ends the sequence in xterm.js; read the byte again as text
      this.release();
      this.state = State.Ground;
      return pos;
    }
    if (isFinal(byte)) {
      const clamped = clampedCount(byte, this.count, this.screen);
      if (clamped !== this.count) this.replaceFirst(clamped);
      else this.release();
    } else {
      this.release(); // CAN, SUB, ESC, intermediates and late private markers: nothing to clamp
    }
    this.state = byte === ESC ? State.Escape : State.Ground;
    return pos + 1;
  }

  /** A held sequence too long to keep: a first count still in its digits is kept as a number, else cut to every bound. */
  private cutOverlong(pos: number): void {
    if (this.state === State.First) {
      this.firstEnd = pos;
      this.pieces.push(this.input.subarray(this.emitFrom, this.heldStart), this.controlsAmongDigits());
      this.emitFrom = this.heldStart = this.firstEnd = pos;
      this.firstDropped = true;
      return;
    }
    this.replaceFirst(Math.min(this.count, this.smallestBound()));
    this.state = State.Ground;
  }

  private smallestBound(): number {
    return Math.min(this.screen.rows, this.screen.cols);
  }

  /** The held bytes go on as they came (with the dropped digits written back). */
  private release(): void {
    if (this.firstDropped) this.replaceFirst(this.count);
  }

  /** Writes `count` in place of the first parameter's digits; controls between them still run. */
  private replaceFirst(count: number): void {
    this.pieces.push(this.input.subarray(this.emitFrom, this.heldStart), ascii(String(count)), this.controlsAmongDigits());
    this.emitFrom = this.firstEnd;
    this.firstDropped = false;
  }

  private controlsAmongDigits(): Uint8Array {
    return this.input.subarray(this.heldStart, this.firstEnd).filter((byte) => !isDigit(byte));
  }

  private finish(end: number): Uint8Array {
    const { input, pieces } = this;
    const tail = input.subarray(this.emitFrom, end);
    if (pieces.length === 0) return tail.length === input.length ? input : tail;
    pieces.push(tail);
    const out = new Uint8Array(pieces.reduce((sum, piece) => sum + piece.length, 0));
    let at = 0;
    for (const piece of pieces) {
      out.set(piece, at);
      at += piece.length;
    }
    this.pieces = [];
    return out;
  }
}
