// The window's work records, the offer to resume them after a restart, and the note for a
// continued Claude Code: what the workspace asks of this folder, in one place.
import { useMemo, useRef } from "react";
import { leafIds } from "../workspace/layoutTree";
import type { Workspace } from "../workspace/useWorkspace";
import { tabOfPane, type Tab } from "../workspace/workspaceLayout";
import { bridgeClaudePort, type ClaudePort } from "./claudeCommands";
import { freshnessNote } from "./freshnessNote";
import { useResumeWork, type ResumeWork } from "./resumeWork";
import { useWorkRecords } from "./workRecords";

export interface ClaudeWorkSource {
  workspace: Workspace;
  tabLabel(tab: Tab): string;
  onboardingOpen(): boolean;
  /** The Claude Code session id running in a terminal session, when the links know one. */
  claudeIdOf(ptyId: number): string | undefined;
}

export function useClaudeWork(source: ClaudeWorkSource, port: ClaudePort = bridgeClaudePort): ResumeWork {
  const latest = useRef(source);
  latest.current = source;
  const helpers = useMemo(() => {
    const ws = () => latest.current.workspace;
    const paneIds = () => ws().layout.tabs.flatMap((tab) => leafIds(tab.root));
    const ptyIdOf = (paneId: number) => ws().paneController(paneId)?.ptyId() ?? null;
    const cwdOf = (paneId: number) => ws().facts.paneCwds.get(paneId) ?? "";
    const tabLabelOf = (paneId: number) => {
      const tab = tabOfPane(ws().layout, paneId);
      return tab ? latest.current.tabLabel(tab) : "";
    };
    return { ws, paneIds, ptyIdOf, cwdOf, tabLabelOf };
  }, []);
  const { ws, paneIds, ptyIdOf, cwdOf, tabLabelOf } = helpers;

  useWorkRecords(
    {
      panes: () =>
        paneIds().map((paneId) => ({
          paneId,
          ptyId: ptyIdOf(paneId),
          screen: () => ws().paneController(paneId)?.getScreenLines() ?? [],
        })),
      records: () => ws().paneWork,
      setRecords: (records) => ws().updatePaneWork(() => records),
      claudeIdOf: (ptyId) => latest.current.claudeIdOf(ptyId),
      onCommandStart: (paneId, command) =>
        void freshnessNote(
          command,
          {
            logName: ws().paneLogName(paneId).trim() || tabLabelOf(paneId),
            cwd: cwdOf(paneId),
            controller: () => ws().paneController(paneId),
          },
          port,
        ),
    },
    port,
  );

  return useResumeWork(
    {
      panes: () => paneIds().map((paneId) => ({ paneId, tabLabel: tabLabelOf(paneId), cwd: cwdOf(paneId) })),
      initialWork: source.workspace.initialWork,
      ptyIdOf,
      controllerOf: (paneId) => ws().paneController(paneId),
      onboardingOpen: () => latest.current.onboardingOpen(),
    },
    port,
  );
}
