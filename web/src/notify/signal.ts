// What a program tells about itself: the OSC 777 "notify" payload, the kind read from its words, and
// the recap lines that an agent prints after the fact and that are never news.

export type NoticeKind = "ask" | "done";

export interface NotifySignal {
  title: string | null;
  body: string;
  kind: NoticeKind;
}

const ASK_WORDS = [
  "permission", "approve", "approval", "confirm", "waiting for your input", "waiting for input", "needs your",
  "your input", "authorize", "確認", "許可", "承認", "入力待ち", "待って", "選んで", "よろしい",
];
const DONE_WORDS = ["completed", "complete", "finished", "finish", "done", "success", "all set", "完了", "終わり", "終了", "済み", "できました"];
const RECAP_PREFIXES = ["recap:", "recap :", "リキャップ:"];
const RECAP_MARKERS = /^[\s\u3000*#>\-•●○⏺✻]+/u;

/** "ask" for an ask word, else "done" for a done word, else "ask". */
export function classify(text: string): NoticeKind {
  const lower = text.toLowerCase();
  if (ASK_WORDS.some((word) => lower.includes(word))) return "ask";
  if (DONE_WORDS.some((word) => lower.includes(word))) return "done";
  return "ask";
}

/** The payload of OSC 777: "notify;title;body…[;ask|done]"; null for anything else. */
export function parseNotifyPayload(payload: string): NotifySignal | null {
  const parts = payload.split(";");
  if (parts.length < 2 || parts[0] !== "notify") return null;
  const title = parts[1] || null;
  const rest = parts.slice(2);
  const last = rest.at(-1)?.toLowerCase();
  const explicit = last === "ask" || last === "done" ? last : null;
  if (explicit) rest.pop();
  const body = rest.join(";");
  return { title, body, kind: explicit ?? classify(`${title ?? ""} ${body}`) };
}

/** A line an agent prints to sum up what it did before: never a reason to notify. */
export function isRecap(text: string | null | undefined): boolean {
  if (!text) return false;
  const rest = text.replace(RECAP_MARKERS, "").toLowerCase();
  return rest !== "" && RECAP_PREFIXES.some((prefix) => rest.startsWith(prefix));
}
