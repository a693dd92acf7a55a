// What runs in each terminal session as the tests say, answered as the core would answer it.
import type { ForegroundCommands } from "../running";

/** Session id → the command its foreground runs; cleared by each test that uses it. */
export const fakeRunning = new Map<number, string>();

export const fakeForegroundCommands: ForegroundCommands = async () => new Map(fakeRunning);
