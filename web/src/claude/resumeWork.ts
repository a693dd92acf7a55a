// After a restart: the panes that had work running, offered in a dialog and re-run in place.
import { useEffect, useMemo, useRef, useState } from "react";
import { L } from "../i18n/language";
import type { TerminalController } from "../terminal/terminalController";
import type { WorkRecord } from "../workspace/savedSession";
import { bridgeClaudePort, type ClaudePort } from "./claudeCommands";
import { notWorthResuming, resumeCommand } from "./resumeCommand";
import { sleep, withoutControls } from "./terminalText";

export interface ResumeCandidate {
  paneId: number;
  label: string;
  cwd: string;
  record: WorkRecord;
  command: string;
}

export interface CandidatePane {
  paneId: number;
  tabLabel: string;
  cwd: string;
}

/** The last folder name of a path; "" for none. */
const lastFolder = (path: string) => path.split("/").filter(Boolean).pop() ?? "";

/** The native side writes control characters as $'\xHH': a raw one in a stored command was put there by hand. */
// eslint-disable-next-line no-control-regex
const RAW_CONTROL = /[\x00-\x1f\x7f]/;

export function resumeCandidates(panes: readonly CandidatePane[], work: ReadonlyMap<number, WorkRecord>): ResumeCandidate[] {
  return panes.flatMap((pane) => {
    const record = work.get(pane.paneId);
    if (!record || RAW_CONTROL.test(record.command) || notWorthResuming(record.command)) return [];
    const label = pane.tabLabel || lastFolder(pane.cwd) || "zsh";
    return [{ paneId: pane.paneId, label, cwd: pane.cwd, record, command: resumeCommand(record.command, record.sessionId) }];
  });
}

const SESSION_WAIT_MS = 8_000;
const SESSION_STEP_MS = 250;

/** Drops the candidates whose pane's session still runs a program (kept alive by the daemon). */
export async function stillToResume(
  candidates: readonly ResumeCandidate[],
  ptyIdOf: (paneId: number) => number | null,
  port: ClaudePort,
): Promise<ResumeCandidate[]> {
  for (let waited = 0; waited < SESSION_WAIT_MS && candidates.some((c) => ptyIdOf(c.paneId) === null); waited += SESSION_STEP_MS) {
    await sleep(SESSION_STEP_MS);
  }
  const running = await port.foregroundCommands().catch(() => new Map<number, string>());
  return candidates.filter((c) => {
    const ptyId = ptyIdOf(c.paneId);
    return ptyId === null || !running.has(ptyId);
  });
}

const PROMPT_ENDS = ["%", "$", "#", ">", "❯", "➜", "»"];
const READY_STEP_MS = 300;
const READY_GIVE_UP_MS = 20_000;
const CONTENT_ENOUGH_MS = READY_GIVE_UP_MS / 2;
const RETYPE_MS = 1_200;
const TRIES = 3;

function isReady(lines: readonly string[], waited: number): boolean {
  const filled = lines.filter((line) => line.trim() !== "");
  const last = filled[filled.length - 1]?.trimEnd() ?? "";
  return PROMPT_ENDS.some((end) => last.endsWith(end)) || (waited > CONTENT_ENOUGH_MS && filled.length > 0);
}

const FAINT = (text: string) => `\x1b[2m${text}\x1b[0m`;

/** Waits for the pane's prompt, shows the previous screen faintly and types the command. */
export async function resumePane(
  candidate: ResumeCandidate,
  controllerOf: () => TerminalController | undefined,
  port: ClaudePort,
): Promise<void> {
  let controller: TerminalController | undefined;
  for (let waited = 0; ; waited += READY_STEP_MS) {
    controller = controllerOf();
    if (controller && isReady(controller.getScreenLines(), waited)) break;
    if (waited >= READY_GIVE_UP_MS) return;
    await sleep(READY_STEP_MS);
  }
  await sleep(READY_STEP_MS);
  const ptyId = controller.ptyId();
  const running = await port.foregroundCommands().catch(() => new Map<number, string>());
  if (ptyId !== null && running.has(ptyId)) return;
  const screen = candidate.record.screen.map(withoutControls);
  if (screen.length > 0) {
    const label = L("前回の画面（ここまで）", "Previous screen (up to here)");
    controller.echoLocal(`\r\n${screen.map(FAINT).join("\r\n")}\r\n${FAINT(`[${label}]`)}\r\n`);
  }
  for (let tries = 0; tries < TRIES; tries++) {
    const before = controller.getScreenLines().join("\n");
    controller.write(`${candidate.command}\r`);
    await sleep(RETYPE_MS);
    if (controller.getScreenLines().join("\n") !== before) return;
  }
}

export interface ResumeSource {
  panes(): CandidatePane[];
  initialWork: ReadonlyMap<number, WorkRecord>;
  ptyIdOf(paneId: number): number | null;
  controllerOf(paneId: number): TerminalController | undefined;
  onboardingOpen(): boolean;
}

export interface ResumeWork {
  candidates: ResumeCandidate[];
  open: boolean;
  resume(paneIds: readonly number[]): void;
  dismiss(): void;
}

/** Offers the window's saved work once, after its panes have their sessions. */
export function useResumeWork(source: ResumeSource, port: ClaudePort = bridgeClaudePort): ResumeWork {
  const latest = useRef(source);
  latest.current = source;
  const [candidates, setCandidates] = useState<ResumeCandidate[]>([]);
  const [open, setOpen] = useState(false);
  useEffect(() => {
    let stopped = false;
    const { panes, initialWork } = latest.current;
    const listed = resumeCandidates(panes(), initialWork);
    if (listed.length === 0) return;
    void stillToResume(listed, (id) => latest.current.ptyIdOf(id), port).then((left) => {
      if (stopped || left.length === 0 || latest.current.onboardingOpen()) return;
      setCandidates(left);
      setOpen(true);
    });
    return () => {
      stopped = true;
    };
  }, [port]);
  return useMemo(
    () => ({
      candidates,
      open,
      resume: (paneIds) => {
        setOpen(false);
        for (const candidate of candidates) {
          if (paneIds.includes(candidate.paneId)) void resumePane(candidate, () => latest.current.controllerOf(candidate.paneId), port);
        }
      },
      dismiss: () => setOpen(false),
    }),
    [candidates, open, port],
  );
}
