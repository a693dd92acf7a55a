// Text from storage or Claude Code's files that is written to a terminal: without control
// characters, so it can neither run escape sequences nor end a line early.

// eslint-disable-next-line no-control-regex
const CONTROLS = /[\u0000-\u001f\u007f-\u009f]/g;

export const withoutControls = (text: string) => text.replace(CONTROLS, "");

export const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
