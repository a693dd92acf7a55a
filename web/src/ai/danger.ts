import { L } from "../i18n/language";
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
const TREE_COMMANDS = "cp|ditto|clonefile|rsync|mv|rm|chmod|chown|tar|scp|shred";
// The root itself or everything in it: "/", "/*", "/.", "/..".
const ROOT = String.raw`\/(?:\*|\.\.?)?`;
// The home folder, everything in it, or the folder of every home: "~", "$HOME", "${HOME}", each optionally with
// "/", "/*", "/.", "/.." or "/../*".
const HOME = String.raw`(?:~|\$HOME|\$\{HOME\})(?:\/(?:\*|\.|\.\.(?:\/\*?)?)?)?`;
// What may follow such a target or a flag word: a quote, a space, a command separator, a substitution's end, or the end.
const TARGET_END = String.raw`(?:["'\s;&|)\`]|$)`;
// Devices whose overwriting destroys a disk or the running system. Pseudo-devices (/dev/null, /dev/zero,
// /dev/stdout, /dev/tty, /dev/fd/N, /dev/pts/N...) are everyday harmless targets and stay out.
const DISK_DEVICE = String.raw`\/dev\/(?:(?:sd|hd|vd|xvd)[a-z]|(?:nvme|mmcblk|r?disk|md|dm-|loop|nbd|ada|da|nvd|nda|wd)\d|(?:disk|mapper|md)\/|(?:k?mem|port)\b)`;
// Tools that erase a disk's signatures, partition table or blocks, with the flags that make them do it.
const DISK_WIPE = [
  String.raw`\bwipefs\b(?=[^\n;&|]*\s(?:-[a-z]*a|--all)\b)`,
  String.raw`\bsgdisk\b(?=[^\n;&|]*\s(?:--zap-all|--zap|--clear|-[a-z]*[zo])\b)`,
  String.raw`\bblkdiscard\b`,
  String.raw`\btruncate\b`,
]
  .map((tool) => String.raw`${tool}[^\n;&|]*\s["']?${DISK_DEVICE}`)
  .join("|");
// A forced push: a force flag as a word of its own (-f, -uf, --force, --force-with-lease[=...]) or a "+refspec".
const FORCE_PUSH = String.raw`push\b[^\n;&|]*?\s["']?(?:--force(?:-with-lease)?(?:=[^\s;&|"']*)?|-[a-z]*f[a-z]*|\+[^\s;&|"']+)${TARGET_END}`;
// An optional "sudo" with its flags, in front of a command.
const SUDO = String.raw`(?:sudo(?:\s+-[^\s;&|]*)*\s+)?`;
const DOWNLOAD = String.raw`${SUDO}(?:curl|wget)\b`;
const SHELL = String.raw`(?:(?:ba|z|da|k|c|tc)?sh|fish)`;
const SCRIPT_LANGUAGE = String.raw`(?:python[\d.]*|perl|ruby|node|php)`;
// A script language fed the download as its program: only flags that give no program inline (-c, -e, -m, -p, -r),
// then "-" or the end, so "| python3 -m json.tool" or "| perl -pe ..." only read it as data.
const SCRIPT_FROM_STDIN = String.raw`${SCRIPT_LANGUAGE}(?:\s+(?!-[a-z]*[cemrp])-[^\s;&|]*)*(?:\s+-(?=\s|$)|\s*(?:[;&|)]|$))`;
// Flag words in front of an argument.
const FLAGS = String.raw`(?:-[^\s;&|]*\s+)*`;
// A download saved to a file that a later command runs: by an interpreter, by "source" or ".", or as ./file.
const DOWNLOAD_SAVED_RUN = String.raw`\b(?:curl|wget)\b[^\n;&|]*\s-(?:[a-z]*o|-output(?:-document)?)(?:=|\s+)["']?(?<saved>[^\s;&|"'=]+)["']?[^\n]*?(?:&&|;|\|\|)\s*${SUDO}(?:(?:[^\s;&|]*\/)?(?:${SHELL}|${SCRIPT_LANGUAGE})\s+${FLAGS}|(?:source|\.)\s+)?["']?(?:\.\/)?\k<saved>${TARGET_END}`;
// A download run as a script: piped into an interpreter, handed to one by process or command substitution, or saved
// and then run.
const DOWNLOAD_RUN = [
  String.raw`\b(?:curl|wget)\b.*\|\s*${SUDO}(?:[^\s;&|]*\/)?(?:${SHELL}\b|${SCRIPT_FROM_STDIN})`,
  String.raw`\b(?:${SHELL}|${SCRIPT_LANGUAGE}|source)\s+${FLAGS}<\(\s*${DOWNLOAD}`,
  String.raw`\b(?:${SHELL}|${SCRIPT_LANGUAGE}|eval)\s+${FLAGS}["']?(?:\$\(|\`)\s*${DOWNLOAD}`,
  DOWNLOAD_SAVED_RUN,
].join("|");
// A function that pipes itself into itself in the background, under any name (":" is the classic one).
const FORK_BOMB = String.raw`:\(\)\s*\{.*\|.*&\s*\}\s*;|(?<![^\s;&|({])(?:function\s+)?([^\s(){}<>|&;'"\`$\\]+)\s*(?:\(\)\s*)?\{\s*\1\s*\|\s*\1\s*&\s*;?\s*\}`;
// Every process the user may signal: process id -1 (after the signal or "--", as a first word it is the signal),
// killall5, or pkill with a pattern that matches every name.
const KILL_ALL = String.raw`\bkill\s+(?:[^\s;&|]+\s+)+["']?-1${TARGET_END}|\bkillall5\b|\bpkill\s+(?:[^\s;&|]+\s+)*["']?\.\*?["']?${TARGET_END}`;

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
  rule("dd", "critical", String.raw`\bdd\s+(?:if=|(?:[^\n;&|]*\s)?of=["']?${DISK_DEVICE})`),
  rule("dev_write", "critical", String.raw`>\s*["']?${DISK_DEVICE}|${DISK_WIPE}`),
  rule("power", "warn", String.raw`\b(shutdown|reboot|halt)\b`),
  rule("chmod777", "warn", String.raw`\bchmod\s+-R\s+777\b`),
  rule("chown_r", "warn", String.raw`\bchown\s+-R\b`),
  rule("git_destructive", "warn", String.raw`\bgit\s+.*(reset\s+--hard|clean\s+-[a-z]*f|${FORCE_PUSH})`),
  rule("find_delete", "warn", String.raw`\bfind\b.*-delete\b`),
  rule("forkbomb", "critical", FORK_BOMB, ""),
  rule("db_destructive", "warn", String.raw`\b(DROP|TRUNCATE|DELETE)\s+(TABLE|DATABASE|FROM)\b`),
  rule("curl_pipe", "warn", DOWNLOAD_RUN),
  rule("mv_devnull", "warn", String.raw`\bmv\s+.*\s+\/dev\/null\b`),
  rule("cp_recursive", "warn", String.raw`\bcp\s+(-[a-z]*\s+)*(-[a-z]*[Rrac]|--recursive|--archive)`),
  rule("ditto", "warn", String.raw`\bditto\b`),
  rule("clonefile", "warn", String.raw`\bclonefile\b`),
  rule("rsync", "warn", String.raw`\brsync\b`),
  rule("root_scope", "critical", String.raw`\b(${TREE_COMMANDS}|find)\b[^\n]*[\s"']${ROOT}${TARGET_END}`),
  rule("home_scope", "critical", String.raw`\b(${TREE_COMMANDS})\b[^\n]*[\s"']${HOME}${TARGET_END}`),
  rule("shred_disk", "critical", String.raw`\bshred\b[^\n;&|]*\s["']?${DISK_DEVICE}`),
  rule("kill_all", "critical", KILL_ALL),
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
  shred_disk: ["ディスクの上書き消去（shred）", "Overwriting a disk (shred)"],
  kill_all: ["全プロセスの終了", "Killing every process"],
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

/** The line over a dangerous command: its level, the caller's separator, the reasons, and a request to review it. */
export function dangerWarning(result: DangerResult, separator: string): string {
  const level = result.level === "critical" ? L("⛔ 危険", "⛔ Dangerous") : L("⚠️ 注意", "⚠️ Caution");
  return level + separator + result.reasons.map(dangerLabel).join(" / ") + L("。内容を確認してください。", ". Please review the command.");
}
