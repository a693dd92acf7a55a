import { labelOf, type TextPair } from "./labels";

export type DangerLevel = "none" | "warn" | "critical";

export interface DangerRule {
  re: RegExp;
  key: string;
  level: Exclude<DangerLevel, "none">;
}

export interface DangerResult {
  danger: boolean;
  level: DangerLevel;
  reasons: string[];
}

// Commands that take a whole tree as their target, for the root and home rules.
const TREE_COMMANDS = "cp|ditto|clonefile|rsync|mv|rm|chmod|chown|tar|scp";
// The root itself or everything in it: "/", "/*", "/.".
const ROOT = String.raw`\/(?:\*|\.)?`;
// The home folder or everything in it: "~", "$HOME", "${HOME}", each optionally with "/", "/*" or "/.".
const HOME = String.raw`(?:~|\$HOME|\$\{HOME\})(?:\/(?:\*|\.)?)?`;
// What may follow such a target: a quote, a space, a command separator, or the end.
const TARGET_END = String.raw`(?:["'\s;&|)]|$)`;

const rule = (key: string, level: DangerRule["level"], source: string, flags = "i"): DangerRule => ({
  key,
  level,
  re: new RegExp(source, flags),
});

/** Tested in this order; the reasons keep it. */
export const DANGER_RULES: readonly DangerRule[] = [
  rule("rm_dir", "warn", String.raw`\brm\s+(-[a-z]*\s+)*-?[a-z]*[rf]`),
  rule("rm_file", "warn", String.raw`\brm\s+-`),
  rule("sudo", "warn", String.raw`\bsudo\b`),
  rule("mkfs", "critical", String.raw`\bmkfs\b`),
  rule("diskutil", "critical", String.raw`\bdiskutil\s+(erase|reformat|partitionDisk|eraseDisk|eraseVolume)\b`),
  // Reading with if= or writing to a device with of=, whichever operand comes first.
  rule("dd", "critical", String.raw`\bdd\s+(?:if=|(?:[^\n;&|]*\s)?of=["']?\/dev\/[a-z])`),
  rule("dev_write", "critical", String.raw`>\s*\/dev\/[a-z]`),
  rule("power", "warn", String.raw`\b(shutdown|reboot|halt)\b`),
  rule("chmod777", "warn", String.raw`\bchmod\s+-R\s+777\b`),
  rule("chown_r", "warn", String.raw`\bchown\s+-R\b`),
  rule("git_destructive", "warn", String.raw`\bgit\s+.*(reset\s+--hard|clean\s+-[a-z]*f|push\s+.*--force|push\s+.*-f)`),
  rule("find_delete", "warn", String.raw`\bfind\b.*-delete\b`),
  rule("forkbomb", "critical", String.raw`:\(\)\s*\{.*\|.*&\s*\}\s*;`, ""),
  rule("db_destructive", "warn", String.raw`\b(DROP|TRUNCATE|DELETE)\s+(TABLE|DATABASE|FROM)\b`),
  rule("curl_pipe", "warn", String.raw`\b(curl|wget)\b.*\|\s*(sudo\s+)?(sh|bash|zsh)\b`),
  rule("mv_devnull", "warn", String.raw`\bmv\s+.*\s+\/dev\/null\b`),
  rule("cp_recursive", "warn", String.raw`\bcp\s+(-[a-z]*\s+)*(-[a-z]*[Rrac]|--recursive|--archive)`),
  rule("ditto", "warn", String.raw`\bditto\b`),
  rule("clonefile", "warn", String.raw`\bclonefile\b`),
  rule("rsync", "warn", String.raw`\brsync\b`),
  rule("root_scope", "critical", String.raw`\b(${TREE_COMMANDS}|find)\b[^\n]*[\s"']${ROOT}${TARGET_END}`),
  rule("home_scope", "critical", String.raw`\b(${TREE_COMMANDS})\b[^\n]*[\s"']${HOME}${TARGET_END}`),
];

const DANGER_LABELS: Readonly<Record<string, TextPair>> = {
  rm_dir: ["ファイル/ディレクトリの削除（rm）", "Deleting files/directories (rm)"],
  rm_file: ["ファイル削除（rm）", "Deleting files (rm)"],
  sudo: ["管理者権限での実行（sudo）", "Running with admin privileges (sudo)"],
  mkfs: ["ファイルシステムの初期化（mkfs）", "Formatting a filesystem (mkfs)"],
  diskutil: ["ディスクの消去/再分割（diskutil）", "Erasing/repartitioning a disk (diskutil)"],
  dd: ["ディスクへの直接書き込み（dd）", "Writing directly to a disk (dd)"],
  dev_write: ["デバイスへの書き込み", "Writing to a device"],
  power: ["システムの停止/再起動", "Shutting down/restarting the system"],
  chmod777: ["広すぎる権限付与（chmod -R 777）", "Overly broad permissions (chmod -R 777)"],
  chown_r: ["再帰的な所有者変更（chown -R）", "Recursive ownership change (chown -R)"],
  git_destructive: ["Gitの破壊的操作", "Destructive git operation"],
  find_delete: ["検索結果の一括削除（find -delete）", "Bulk delete of search results (find -delete)"],
  forkbomb: ["フォークボム", "Fork bomb"],
  db_destructive: ["DBの破壊的操作", "Destructive database operation"],
  curl_pipe: ["ダウンロードしたスクリプトの直接実行", "Running a downloaded script directly"],
  mv_devnull: ["/dev/null への移動（実質削除）", "Moving to /dev/null (effectively deleting)"],
  cp_recursive: ["再帰/クローンコピー（cp -R/-a/-c）", "Recursive/clone copy (cp -R/-a/-c)"],
  ditto: ["ディレクトリ複製（ditto）", "Directory duplication (ditto)"],
  clonefile: ["APFSクローン（clonefile）", "APFS clone (clonefile)"],
  rsync: ["同期コピー（rsync）", "Sync copy (rsync)"],
  root_scope: ["ルート( / )全体を対象にした操作", "Operation targeting the entire root ( / )"],
  home_scope: ["ホーム全体を対象にした操作", "Operation targeting the entire home directory"],
};

/** Classifies a command offered for running; a pure function of its text. */
export function classifyDanger(command: string): DangerResult {
  const matched = DANGER_RULES.filter((r) => r.re.test(command));
  const reasons = [...new Set(matched.map((r) => r.key))];
  const level: DangerLevel = matched.some((r) => r.level === "critical")
    ? "critical"
    : matched.length > 0
      ? "warn"
      : "none";
  return { danger: reasons.length > 0, level, reasons };
}

/** The reason shown for a rule key, in the current language. */
export function dangerLabel(key: string): string {
  return labelOf(DANGER_LABELS, key);
}
