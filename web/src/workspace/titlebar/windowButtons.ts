// The desktop window's own buttons sit over the title bar, at the ends the desktop puts them
// (GTK's decoration layout). The host says how many sit at each end; the bar leaves room there.

export interface WindowButtonCounts {
  start: number;
  end: number;
}

/** What a desktop usually has when the host says nothing usable: three buttons at the right. */
export const USUAL_WINDOW_BUTTONS: WindowButtonCounts = { start: 0, end: 3 };

/** Room for one button (22 px disc and 6 px spacing) and the margins at the bar's edge. */
const BUTTON_PX = 28;
const EDGE_PX = 12;
/** The bar's own padding where no button sits. */
const PLAIN_PX = 8;

const isCount = (value: unknown): value is number => Number.isInteger(value) && (value as number) >= 0 && (value as number) <= 3;

/** The host's counts ({start, end}, each 0–3); anything else gives the usual layout. */
export function readWindowButtons(value: unknown): WindowButtonCounts {
  if (typeof value !== "object" || value === null) return USUAL_WINDOW_BUTTONS;
  const { start, end } = value as Record<string, unknown>;
  return isCount(start) && isCount(end) ? { start, end } : USUAL_WINDOW_BUTTONS;
}

const inset = (count: number) => `${count === 0 ? PLAIN_PX : EDGE_PX + count * BUTTON_PX}px`;

/** The style variables for the title bar's padding at each end. */
export function windowButtonInsets(counts: WindowButtonCounts): Record<string, string> {
  return { "--window-buttons-start": inset(counts.start), "--window-buttons-end": inset(counts.end) };
}

/** Gives the document the insets for the buttons the desktop host announced. */
export function leaveRoomForWindowButtons(root: HTMLElement, scope: { __ORMAVEL_WINDOW_BUTTONS__?: unknown }) {
  for (const [name, value] of Object.entries(windowButtonInsets(readWindowButtons(scope.__ORMAVEL_WINDOW_BUTTONS__))))
    root.style.setProperty(name, value);
}
