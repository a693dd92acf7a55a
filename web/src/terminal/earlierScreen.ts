// An earlier screen written into the emulator again (a stored screen, a session's replay): the
// queries in it were answered when the program first printed them, so the emulator's answers now
// are nobody's to read. Left alone they would be typed into the live program.

type Write = (data: Uint8Array | string, done?: () => void) => void;

export class EarlierScreenWrites {
  private parsing = 0;

  constructor(private readonly writeLive: Write) {}

  /** Writes an earlier screen; done runs once it is parsed. */
  readonly write: Write = (data, done) => {
    this.parsing += 1;
    this.writeLive(data, () => {
      this.parsing -= 1;
      done?.();
    });
  };

  /**
   * Whether input that comes now is the emulator answering an earlier screen. It answers while it
   * parses, outside any event of the page; the user's keys and clicks come inside one.
   */
  answering(): boolean {
    return this.parsing > 0 && window.event === undefined;
  }
}
