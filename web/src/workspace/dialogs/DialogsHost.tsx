// The workspace's questions and panels over it, in their fixed order.
import { Suspense, type ReactNode } from "react";
import { useL } from "../../i18n/LangProvider";
import type { PendingBusyRun, PendingProfileMove } from "../useWorkspace";
import { ConfirmDialog } from "./ConfirmDialog";
import type { Dialogs } from "./useDialogs";

/** The workspace's two pending questions (a profile move, a command for a busy pane). */
export interface PendingQuestions {
  pendingProfileMove: PendingProfileMove | null;
  confirmProfileMove(): void;
  cancelProfileMove(): void;
  pendingBusyRun: PendingBusyRun | null;
  confirmBusyRun(): void;
  cancelBusyRun(): void;
}

/** The parts of a question's message that apply, one a line. */
const lines = (...parts: (string | false)[]) => parts.filter(Boolean).join("\n");

interface DialogsHostProps {
  dialogs: Dialogs;
  questions: PendingQuestions;
  /** "Keep terminals running" is on: quitting leaves the programs running. */
  keepsRunning: boolean;
  /** Gives the keyboard back to the active terminal once a question is answered and gone. */
  focusActive(): void;
  /** The settings dialog while it is open (loaded on first use), else null. */
  settings: ReactNode;
  /** The memory panel while it is open (loaded on first use), else null. */
  memory: ReactNode;
}

export function DialogsHost({ dialogs, questions, keepsRunning, focusActive, settings, memory }: DialogsHostProps) {
  const { L, Lf } = useL();
  const cancelLabel = L("キャンセル", "Cancel");
  const thenFocus = (answer: () => void) => () => {
    answer();
    focusActive();
  };
  const { pendingClose: close, pendingProfileMove: move, pendingBusyRun: busyRun } = { ...dialogs, ...questions };

  return (
    <>
      {dialogs.quitBusy > 0 && (
        <ConfirmDialog
          title={L("Ormavel を終了しますか？", "Quit Ormavel?")}
          message={`${
            keepsRunning
              ? Lf(
                  "%d 個のターミナルでまだ処理が動いています。終了しても、それらは動き続けます。",
                  "%d terminal(s) still have work running. They keep running after Ormavel quits.",
                  dialogs.quitBusy,
                )
              : Lf(
                  "%d 個のターミナルでまだ処理が動いています。終了すると、それらは止まります。",
                  "%d terminal(s) still have work running. Quitting will stop them.",
                  dialogs.quitBusy,
                )
          }\n${L("（次回起動時に「前回の作業を再開」から続きを開き直せます）", "(You can reopen them from “Resume previous work” next time.)")}`}
          confirmLabel={L("終了", "Quit")}
          cancelLabel={cancelLabel}
          onConfirm={dialogs.confirmQuit}
          onCancel={dialogs.cancelQuit}
        />
      )}
      {close && close.paneId !== null && (
        <ConfirmDialog
          title={L("ペインを閉じますか？", "Close the pane?")}
          message={Lf(
            "このペインでは「%@」が動いています。閉じると、それは止まります。",
            "“%@” is still running in this pane. Closing it stops it.",
            close.programs.join(", "),
          )}
          confirmLabel={L("閉じる", "Close")}
          cancelLabel={cancelLabel}
          onConfirm={dialogs.confirmClose}
          onCancel={dialogs.cancelClose}
        />
      )}
      {close && close.paneId === null && (
        <ConfirmDialog
          title={Lf("タブ「%@」を閉じますか？", "Close the tab “%@”?", close.label)}
          message={lines(
            close.running > 0 &&
              Lf(
                "このタブでは %d 個のターミナルで処理が動いています。閉じると、それらは止まります。",
                "%d terminal(s) in this tab still have work running. Closing it stops them.",
                close.running,
              ),
            close.programs.length > 0 && Lf("実行中: %@", "Running: %@", close.programs.join(", ")),
            close.sessions.length > 0 &&
              Lf("Claude Code のセッション（%@）も終わります。", "The Claude Code session(s) (%@) will end too.", close.sessions.join(", ")),
          )}
          confirmLabel={L("閉じる", "Close")}
          cancelLabel={cancelLabel}
          onConfirm={dialogs.confirmClose}
          onCancel={dialogs.cancelClose}
        />
      )}
      {dialogs.pendingWindowClose && (
        <ConfirmDialog
          title={L("ウィンドウを閉じますか？", "Close the window?")}
          message={lines(
            Lf(
              "このウィンドウでは %d 個のターミナルで処理が動いています。閉じると、それらは止まります。",
              "%d terminal(s) in this window still have work running. Closing it stops them.",
              dialogs.pendingWindowClose.running,
            ),
            dialogs.pendingWindowClose.programs.length > 0 &&
              Lf("実行中: %@", "Running: %@", dialogs.pendingWindowClose.programs.join(", ")),
          )}
          confirmLabel={L("閉じる", "Close")}
          cancelLabel={cancelLabel}
          onConfirm={dialogs.confirmWindowClose}
          onCancel={dialogs.cancelWindowClose}
        />
      )}
      {dialogs.restart.open && (
        <ConfirmDialog
          title={L("Ormavel を再起動しますか？", "Restart Ormavel?")}
          message={
            L(
              "「引き継ぐ」を選ぶと、いまのタブとペインの並びのまま開き直します。「新しく始める」を選ぶと、まっさらな状態で開きます。",
              "Keep them and Ormavel reopens with the same tabs and panes. Start fresh and it opens clean.",
            ) +
            (dialogs.restart.busy > 0
              ? `\n\n${
                  keepsRunning
                    ? Lf(
                        "%d 個のターミナルでまだ処理が動いています。再起動しても、それらは動き続けます。",
                        "%d terminal(s) still have work running. They keep running across the restart.",
                        dialogs.restart.busy,
                      )
                    : Lf(
                        "%d 個のターミナルでまだ処理が動いています。再起動すると、それらは止まります。",
                        "%d terminal(s) still have work running. Restarting will stop them.",
                        dialogs.restart.busy,
                      )
                }`
              : "")
          }
          confirmLabel={L("引き継ぐ", "Keep them")}
          cancelLabel={cancelLabel}
          second={{ label: L("新しく始める", "Start fresh"), action: dialogs.restartFresh }}
          danger={false}
          onConfirm={dialogs.keepAndRestart}
          onCancel={dialogs.cancelRestart}
        />
      )}
      {move && (
        <ConfirmDialog
          title={L("セッションを閉じて移動しますか？", "Close the session and move?")}
          message={Lf(
            "このペインでは実行中のセッションがあります。\nプロファイル「%@」に切り替えてディレクトリを移動するには、実行中のセッションを閉じる必要があります。\n\n移動先: %@",
            'This pane has a running session.\nTo switch to profile "%@" and move the directory, the running session must be closed.\n\nDestination: %@',
            move.profileName,
            move.dir,
          )}
          confirmLabel={L("閉じて移動", "Close and move")}
          cancelLabel={cancelLabel}
          onConfirm={thenFocus(questions.confirmProfileMove)}
          onCancel={thenFocus(questions.cancelProfileMove)}
        />
      )}
      {busyRun && (
        <ConfirmDialog
          title={L("実行中のコマンドがあります", "A command is still running")}
          message={`${L(
            "前のコマンドがまだ実行中です。中止して、このコマンドを実行しますか？",
            "The previous command is still running. Stop it and run this command?",
          )}\n\n${busyRun.command}`}
          confirmLabel={L("中止して実行", "Stop and run")}
          cancelLabel={cancelLabel}
          onConfirm={thenFocus(questions.confirmBusyRun)}
          onCancel={thenFocus(questions.cancelBusyRun)}
        />
      )}
      <Suspense fallback={null}>{settings}</Suspense>
      <Suspense fallback={null}>{memory}</Suspense>
    </>
  );
}
