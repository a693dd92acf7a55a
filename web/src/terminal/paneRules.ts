// The pointer and input rules a pane's emulator gets once it has its element: links, word and
// sentence selection, the pointer fixes, the composition fixer and its optional log.
import type { Terminal } from "@xterm/xterm";
import type { ClipboardText } from "./clipboardText";
import { copyWithChip } from "./copyChip";
import { imeDebugLog, openExternal } from "./helperCommands";
import { attachImeFilter, type ImeCommitFilter } from "./imeFilter";
import { imeDebugEnabled, installCompositionFixer, installImeDebugLog } from "./imeComposition";
import { installLinks, keepLinkOpeningFromSelection } from "./links";
import { installControlPressKeepsSelection, installDragFix, installStuckButtonFix } from "./selectionPointerFixes";
import { installWordSelection } from "./selectionWords";

export interface PaneRuleInputs {
  clipboard: ClipboardText;
  imeFilter: ImeCommitFilter;
  /** The pane's last folder reported by its shell. */
  folder(): string | undefined;
  /** Asks before a link whose text shows another address opens. */
  askToOpen(target: string, shown: string): void;
}

/** Installs the rules after term.open(); returns their removal. */
export function installPaneRules(term: Terminal, inputs: PaneRuleInputs): () => void {
  const element = term.element!;
  const links = installLinks(term, {
    open: openExternal,
    copy: (text, event) => copyWithChip(text, event.clientX, event.clientY, inputs.clipboard),
    folder: inputs.folder,
    askToOpen: inputs.askToOpen,
  });
  const removals = [
    links.dispose,
    keepLinkOpeningFromSelection(term, links.linkUnderPointer),
    // Before the word selection, which it keeps from Control presses.
    installControlPressKeepsSelection(element, () => term.modes.mouseTrackingMode),
    installWordSelection(term, element),
    installDragFix(element, () => term.modes.mouseTrackingMode),
    installStuckButtonFix(element),
    installCompositionFixer(term),
    term.textarea ? attachImeFilter(term.textarea, inputs.imeFilter) : undefined,
    imeDebugEnabled() ? installImeDebugLog(term, imeDebugLog) : undefined,
  ];
  return () => removals.forEach((remove) => remove?.());
}
