import "@xterm/xterm/css/xterm.css";
import { useEffect, useRef, useState } from "react";
import { inDesktopWindow } from "../bridge";
import { primarySelection, systemClipboard } from "./clipboardText";
import { createEmulator, fitToElement, lookOptions, preferWebglRenderer, redrawScreen, setImeVariables, type Emulator, type TerminalLook } from "./emulator";
import { attachFileDrop } from "./fileDrop";
import { snapshotKey } from "./paneIdentity";
import { ImeCommitFilter, textBeforeCursor } from "./imeFilter";
import { PaneRecords } from "./paneRecords";
import { installPaneRules } from "./paneRules";
import { PaneSession, type SessionCallbacks } from "./paneSession";
import { pasteSafe } from "./pasteText";
import { attachPrimarySelection } from "./primarySelection";
import { bridgePtyPort, type PtyPort } from "./ptyCommands";
import { bridgeRecordStore } from "./recordCommands";
import { releaseSize } from "../remote/remoteBridge";
import { LentNotice } from "./LentNotice";
import { openExternal } from "./helperCommands";
import { LinkQuestion, type AskedLink } from "./LinkQuestion";
import type { LentSize } from "./terminalController";

export interface TerminalViewProps extends SessionCallbacks {
  termSessionId: string;
  /** The pane's profile name, read at each log flush; "" when the pane's profile is gone. */
  logName: string;
  persistent: boolean;
  settings: TerminalLook & { cwd: string };
  cwdOverride?: string;
  /** The last folder the pane's shell reported; relative file links open under it. */
  folder?: string;
  visible: boolean;
  focused: boolean;
  onActivate(): void;
  /** True when the page took the key (a workspace shortcut). */
  onShortcut(event: KeyboardEvent): boolean;
  port?: PtyPort;
}

/** Shift+Return without other modifiers sends ESC CR, so programs can tell it from Return. */
function isShiftReturn(event: KeyboardEvent): boolean {
  return event.key === "Enter" && event.shiftKey && !event.metaKey && !event.ctrlKey && !event.altKey && !event.isComposing;
}

const nextFrame = (run: () => void) => requestAnimationFrame(run);

/** A size lent to a phone stays until it is taken back. */
function safeFit({ emulator, session }: { emulator: Emulator; session: PaneSession }): void {
  if (!session.sizeOverride()) fitToElement(emulator);
}

/** One pane's emulator and session; built once per pane generation. */
export function TerminalView(props: TerminalViewProps) {
  const hostRef = useRef<HTMLDivElement>(null);
  const latest = useRef(props);
  latest.current = props;
  const built = useRef<{ emulator: Emulator; session: PaneSession } | null>(null);
  const [lent, setLent] = useState<LentSize | null>(null);
  const [askedLink, setAskedLink] = useState<AskedLink | null>(null);

  useEffect(() => {
    const host = hostRef.current!;
    const first = latest.current;
    const emulator = createEmulator(first.settings);
    const records = new PaneRecords(emulator, snapshotKey(first.termSessionId), bridgeRecordStore);
    const { term } = emulator;
    const imeFilter = new ImeCommitFilter(() => textBeforeCursor(term));
    const session = new PaneSession(emulator, first.port ?? bridgePtyPort, () => latest.current, records, imeFilter);
    const view = (built.current = { emulator, session });
    session.onLentChange = setLent;

    term.open(host);
    preferWebglRenderer(term);
    const removeRules = installPaneRules(term, {
      clipboard: systemClipboard(),
      imeFilter,
      folder: () => latest.current.folder,
      askToOpen: (target, shown) => setAskedLink({ target, shown }),
    });
    safeFit(view);
    setImeVariables(host, first.settings);
    term.attachCustomKeyEventHandler((event) => {
      if (event.type === "keydown" && latest.current.onShortcut(event)) return false;
      if (isShiftReturn(event)) {
        if (event.type === "keydown") session.send("\x1b\r");
        return false;
      }
      return true;
    });

    const resizes = new ResizeObserver(() => safeFit(view));
    resizes.observe(host);
    const activate = () => latest.current.onActivate();
    // The web view's own menu (for the terminal's hidden input area) never shows over a terminal.
    const keepMenu = (event: MouseEvent) => {
      event.preventDefault();
      activate();
    };
    // The web view's own pastes (a browser's middle click, its menu) take the same road as the paste key.
    const pasteHere = (event: ClipboardEvent) => {
      event.preventDefault();
      event.stopPropagation();
      const text = event.clipboardData?.getData("text/plain");
      if (text) session.paste(text);
    };
    host.addEventListener("mousedown", activate, true);
    host.addEventListener("contextmenu", keepMenu, true);
    host.addEventListener("paste", pasteHere, true);
    const detachPrimary = inDesktopWindow() ? attachPrimarySelection(term, host, primarySelection, (text) => session.paste(text)) : undefined;
    const detachDrop = attachFileDrop(host, {
      hasSession: () => session.ptyId() !== null,
      activate,
      type: (text) => session.send(pasteSafe(text)),
    });

    const cwd = first.cwdOverride || first.settings.cwd;
    void session.start({ cwd, termSessionId: first.termSessionId, persistent: first.persistent, logName: first.logName });

    return () => {
      removeRules();
      resizes.disconnect();
      host.removeEventListener("mousedown", activate, true);
      host.removeEventListener("contextmenu", keepMenu, true);
      host.removeEventListener("paste", pasteHere, true);
      detachPrimary?.();
      detachDrop();
      session.onLentChange = null;
      session.dispose();
      term.dispose();
      built.current = null;
    };
  }, []);

  const { fontFamily, fontSize, fontWeight, fontWeightBold, lineHeight, themeName, opacity, backgroundColor, backgroundImage } =
    props.settings;
  useEffect(() => {
    const view = built.current;
    if (!view) return;
    const look = { fontFamily, fontSize, fontWeight, fontWeightBold, lineHeight, themeName, opacity, backgroundColor, backgroundImage };
    Object.assign(view.emulator.term.options, lookOptions(look));
    setImeVariables(hostRef.current!, look);
    const frame = nextFrame(() => safeFit(view));
    return () => cancelAnimationFrame(frame);
  }, [fontFamily, fontSize, fontWeight, fontWeightBold, lineHeight, themeName, opacity, backgroundColor, backgroundImage]);

  const { logName } = props;
  useEffect(() => built.current?.session.setLogName(logName), [logName]);

  // Shown again or its focus changed: the pane draws its whole screen. The keyboard follows the
  // pane's props alone: a session that answers late must not take it from the pane focused meanwhile.
  const { visible, focused } = props;
  useEffect(() => {
    const view = built.current;
    if (!view || !visible) return;
    const frame = nextFrame(() => {
      safeFit(view);
      redrawScreen(view.emulator.term);
      if (latest.current.focused && latest.current.visible) view.emulator.term.focus();
    });
    return () => cancelAnimationFrame(frame);
  }, [visible, focused]);

  // The phone is told its lent size is gone; the pane fits itself again.
  const takeBack = () => {
    const session = built.current?.session;
    if (!session) return;
    session.setSizeOverride(null);
    const id = session.ptyId();
    if (id !== null) releaseSize(id).catch(() => {});
  };

  return (
    <div className={focused ? "terminal-pane terminal-pane-focused" : "terminal-pane"} style={visible ? undefined : { visibility: "hidden" }}>
      <div className="terminal-fit" ref={hostRef} />
      {lent && <LentNotice size={lent} takeBack={takeBack} />}
      {askedLink && (
        <LinkQuestion
          link={askedLink}
          open={openExternal}
          close={() => {
            setAskedLink(null);
            built.current?.emulator.term.focus();
          }}
        />
      )}
    </div>
  );
}
