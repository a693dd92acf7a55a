// One guide per workspace window, with what the panel and the assistant need from it.
import { useMemo, useRef, useSyncExternalStore } from "react";
import { curatedIntro, curatedSteps, CLAUDE_CODE_GUIDE } from "./curatedGuides";
import { GuideSession, type GuidePorts } from "./guideSession";

export function useGuide(ports: GuidePorts) {
  const latest = useRef(ports);
  latest.current = ports;
  // The session lives as long as the window and always reaches the window's current handles.
  const session = useMemo(
    () =>
      new GuideSession({
        plan: (goal, history) => latest.current.plan(goal, history),
        activePane: () => latest.current.activePane(),
        paneBusy: (paneId) => latest.current.paneBusy(paneId),
        run: (paneId, command, ack) => latest.current.run(paneId, command, ack),
      }),
    [],
  );
  const state = useSyncExternalStore(session.subscribe, session.snapshot);
  return useMemo(
    () => ({
      ...state,
      active: state.phase.kind !== "idle",
      planning: state.phase.kind === "planning",
      start: session.start,
      startCurated: session.startCurated,
      runCurrent: session.runCurrent,
      skipCurrent: session.skipCurrent,
      replan: session.replan,
      stop: session.stop,
      setStepCommand: session.setStepCommand,
      setStepAck: session.setStepAck,
      handleCommandDone: session.handleCommandDone,
      /** The guide for a goal typed into the assistant. */
      startGuide: session.start,
      /** The guide that installs, checks and launches Claude Code. */
      startCuratedGuide: () => {
        const { goal, message } = curatedIntro(CLAUDE_CODE_GUIDE);
        session.startCurated(curatedSteps(CLAUDE_CODE_GUIDE), goal, message);
      },
    }),
    [state, session],
  );
}

export type Guide = ReturnType<typeof useGuide>;
