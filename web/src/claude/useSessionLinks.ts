// The Claude Code sessions and their messages, asked every 5 s for as long as the window is open.
import { useEffect, useMemo, useState } from "react";
import { bridgeClaudePort, type ClaudeLinks, type ClaudePort, type ClaudeSession } from "./claudeCommands";
import { buildNodeMap, type LinkNode } from "./sessionLinks";

export const LINKS_POLL_MS = 5_000;

export interface SessionLinks {
  links: ClaudeLinks;
  nodes: ReadonlyMap<string, LinkNode>;
  /** Terminal session id → the Claude Code session running under its shell. */
  byPty: ReadonlyMap<number, ClaudeSession>;
}

export function useSessionLinks(compare: (a: string, b: string) => number, port: ClaudePort = bridgeClaudePort): SessionLinks {
  const [links, setLinks] = useState<ClaudeLinks>({ sessions: [], messages: [] });
  useEffect(() => {
    let stopped = false;
    let lastText = "";
    const ask = () =>
      port.links().then(
        (next) => {
          // Unchanged data keeps its identity, so nothing that derives from it is rebuilt.
          const text = JSON.stringify(next);
          if (stopped || text === lastText) return;
          lastText = text;
          setLinks(next);
        },
        () => {},
      );
    void ask();
    const timer = setInterval(() => void ask(), LINKS_POLL_MS);
    return () => {
      stopped = true;
      clearInterval(timer);
    };
  }, [port]);
  return useMemo(() => {
    const byPty = new Map<number, ClaudeSession>();
    for (const session of links.sessions) if (session.ptyId !== null) byPty.set(session.ptyId, session);
    return { links, nodes: buildNodeMap(links, compare), byPty };
  }, [links, compare]);
}
