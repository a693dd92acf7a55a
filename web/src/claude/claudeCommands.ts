// The native commands this folder uses, with their replies checked field by field.
import { invoke } from "../bridge";
import { isRecord } from "../settings/storage";

export interface LogFreshness {
  claudeAt: number | null;
  ormavelAt: number | null;
  ormavelPath: string | null;
}

export interface ClaudeSession {
  pid: number;
  sessionId: string;
  name: string;
  cwd: string;
  status: string;
  startedAt: number;
  ptyId: number | null;
}

export interface ClaudeMessage {
  from: string;
  to: string;
  at: number;
  summary: string;
}

export interface ClaudeLinks {
  sessions: ClaudeSession[];
  messages: ClaudeMessage[];
}

const isCount = (v: unknown): v is number => typeof v === "number" && Number.isInteger(v) && v >= 0;
const isTime = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const text = (v: unknown) => (typeof v === "string" ? v : "");

/** Session id → foreground command of every session whose shell runs a program. */
export function readForegroundCommands(reply: unknown): Map<number, string> {
  const commands = new Map<number, string>();
  if (!Array.isArray(reply)) return commands;
  for (const row of reply) {
    if (isRecord(row) && isCount(row.id) && typeof row.command === "string") commands.set(row.id, row.command);
  }
  return commands;
}

export function readFreshness(reply: unknown): LogFreshness {
  const r = isRecord(reply) ? reply : {};
  const ormavelAt = isTime(r.ormavelAt) ? r.ormavelAt : null;
  const ormavelPath = typeof r.ormavelPath === "string" ? r.ormavelPath : null;
  return {
    claudeAt: isTime(r.claudeAt) ? r.claudeAt : null,
    ormavelAt: ormavelPath === null ? null : ormavelAt,
    ormavelPath: ormavelAt === null ? null : ormavelPath,
  };
}

export function readClaudeLinks(reply: unknown): ClaudeLinks {
  const r = isRecord(reply) ? reply : {};
  const sessions = (Array.isArray(r.sessions) ? r.sessions : []).flatMap((s): ClaudeSession[] =>
    isRecord(s) && isCount(s.pid) && typeof s.sessionId === "string" && typeof s.name === "string"
      ? [
          {
            pid: s.pid,
            sessionId: s.sessionId,
            name: s.name,
            cwd: text(s.cwd),
            status: text(s.status),
            startedAt: isTime(s.startedAt) ? s.startedAt : 0,
            ptyId: isCount(s.ptyId) ? s.ptyId : null,
          },
        ]
      : [],
  );
  const messages = (Array.isArray(r.messages) ? r.messages : []).flatMap((m): ClaudeMessage[] =>
    isRecord(m) && typeof m.from === "string" && typeof m.to === "string" && isTime(m.at)
      ? [{ from: m.from, to: m.to, at: m.at, summary: text(m.summary) }]
      : [],
  );
  return { sessions, messages };
}

/** What the work records, the resume flow and the session links ask of the native side. */
export interface ClaudePort {
  foregroundCommands(): Promise<Map<number, string>>;
  freshness(profile: string, cwd: string, sessionId: string | null): Promise<LogFreshness>;
  links(): Promise<ClaudeLinks>;
}

export const bridgeClaudePort: ClaudePort = {
  foregroundCommands: () => invoke<unknown>("pty_foreground_commands").then(readForegroundCommands),
  freshness: (profile, cwd, sessionId) => invoke<unknown>("termlog_freshness", { profile, cwd, sessionId }).then(readFreshness),
  links: () => invoke<unknown>("claude_links").then(readClaudeLinks),
};
