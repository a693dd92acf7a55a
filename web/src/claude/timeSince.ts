import { Lf, L } from "../i18n/language";

/** "just now", then minutes, hours and days, each to the nearest whole one. */
export function timeSince(at: number, now: number): string {
  const seconds = Math.max(0, Math.round((now - at) / 1000));
  if (seconds < 60) return L("たった今", "just now");
  const minutes = Math.round(seconds / 60);
  if (minutes < 60) return Lf("%d分前", "%dm ago", minutes);
  const hours = Math.round(minutes / 60);
  if (hours < 24) return Lf("%d時間前", "%dh ago", hours);
  return Lf("%d日前", "%dd ago", Math.round(hours / 24));
}
