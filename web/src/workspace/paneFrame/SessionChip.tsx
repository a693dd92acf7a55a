import type { SyntheticEvent } from "react";
import { useL } from "../../i18n/LangProvider";
import { systemClipboard } from "../../terminal/clipboardText";
import { copyWithChip } from "../../terminal/copyChip";

/** Presses, double-clicks and drags on the chip stay with it. */
const keepHere = (event: SyntheticEvent) => event.stopPropagation();

/**
 * The name of the agent session running in a pane, which other sessions use to address it; a click
 * copies it. In the header of a tab of several panes, else floating at the pane's top right.
 */
export function SessionChip({ name, floating }: { name: string; floating: boolean }) {
  const { Lf } = useL();
  return (
    <button
      type="button"
      className={floating ? "session-chip session-chip-floating" : "session-chip"}
      title={Lf(
        "%@ … このターミナルの Claude Code の名前です。押すと写します（他のセッションへ指示を出すときの宛先）",
        "%@ is the name of the Claude Code running here. Click to copy it (use it to address this session from another one)",
        name,
      )}
      aria-label={Lf("セッション名 %@ を写す", "Copy the session name %@", name)}
      draggable={false}
      onMouseDown={keepHere}
      onDoubleClick={keepHere}
      onDragStart={(event) => {
        event.preventDefault();
        event.stopPropagation();
      }}
      onClick={(event) => copyWithChip(name, event.clientX, event.clientY, systemClipboard())}
    >
      {name}
    </button>
  );
}
