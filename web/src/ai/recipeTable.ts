import type { TextPair } from "./labels";

export type SlotKind = "text" | "path" | "number";

export interface Slot {
  name: string;
  kind: SlotKind;
  /** Label key of the picker's input; the name when absent. */
  placeholder?: string;
  /** Unit words that must follow the number. */
  units?: string[];
  toSeconds?: boolean;
  /** Used when nothing is found; a slot without one is required. */
  fallback?: string;
}

export const RECIPE_GROUP_ORDER = ["agents", "files", "video", "image", "text", "git", "inspect", "net"] as const;
export type RecipeGroup = (typeof RECIPE_GROUP_ORDER)[number];

export interface Recipe {
  id: string;
  group: RecipeGroup;
  /** Every group must be hit. */
  keywords: string[][];
  /** Any hit makes the recipe score 0. */
  excludes?: string[];
  /** The shell command, with {name} placeholders for slots. */
  command: string;
  slots?: Slot[];
  /** A program the command needs. */
  requires?: string;
  /** The command that installs `requires`. */
  installWith?: string;
}

/** Installs a Debian package. */
export const aptInstall = (debianPackage: string) => `sudo apt install ${debianPackage}`;
const IMAGEMAGICK = aptInstall("imagemagick");

// Addresses of the vendors' published install scripts and the resolver pinged by the connection check.
export const CLAUDE_CODE_INSTALL_SCRIPT = "https://claude.ai/install.sh";
export const GROK_INSTALL_SCRIPT = "https://x.ai/cli/install.sh";
export const ANTIGRAVITY_INSTALL_SCRIPT = "https://antigravity.google/cli/install.sh";
export const PING_RESOLVER = "1.1.1.1";

const installer = (script: string) => `curl -fsSL ${script} | bash`;
export const CLAUDE_CODE_INSTALLER = installer(CLAUDE_CODE_INSTALL_SCRIPT);
const GROK_INSTALLER = installer(GROK_INSTALL_SCRIPT);
const ANTIGRAVITY_INSTALLER = installer(ANTIGRAVITY_INSTALL_SCRIPT);

const VIDEO_WORDS = ["動画", "ビデオ", "ムービー", "映像", "録画", "収録", "mp4", "mov", "video"];
const IMAGE_WORDS = ["画像", "写真", "イメージ", "jpg", "jpeg", "png", "heic", "image", "photo"];
const SMALLER_WORDS = ["小さく", "軽く", "圧縮", "容量を落と", "縮め", "compress"];
const INSTALL_WORDS = ["入れ", "いれ", "導入", "インストール", "install", "セットアップ", "使えるように"];
const UPDATE_WORDS = ["更新", "アップデート", "update", "最新に", "あげ", "上げ", "バージョンを"];
const CLAUDE_WORDS = ["claudecode", "claude", "くろーどこーど", "くろーど", "クロード"];
const GROK_WORDS = ["grok", "ぐろっく", "グロック"];
const ANTIGRAVITY_WORDS = ["antigravity", "あんちぐらびてぃ", "agy"];

const file: Slot = { name: "file", kind: "path" };
const text = (name: string): Slot => ({ name, kind: "text" });

const agents: Recipe[] = [
  { id: "claude_code_install", group: "agents", keywords: [CLAUDE_WORDS, INSTALL_WORDS], command: CLAUDE_CODE_INSTALLER },
  {
    id: "claude_code_update",
    group: "agents",
    keywords: [CLAUDE_WORDS, UPDATE_WORDS],
    command: "claude update",
    requires: "claude",
    installWith: CLAUDE_CODE_INSTALLER,
  },
  { id: "grok_install", group: "agents", keywords: [GROK_WORDS, INSTALL_WORDS], command: GROK_INSTALLER },
  {
    id: "grok_update",
    group: "agents",
    keywords: [GROK_WORDS, UPDATE_WORDS],
    command: "grok update",
    requires: "grok",
    installWith: GROK_INSTALLER,
  },
  {
    id: "antigravity_install",
    group: "agents",
    keywords: [ANTIGRAVITY_WORDS, INSTALL_WORDS],
    command: ANTIGRAVITY_INSTALLER,
  },
  {
    id: "antigravity_update",
    group: "agents",
    keywords: [ANTIGRAVITY_WORDS, UPDATE_WORDS],
    command: "agy update",
    requires: "agy",
    installWith: ANTIGRAVITY_INSTALLER,
  },
];

const files: Recipe[] = [
  { id: "list", group: "files", keywords: [["ファイル一覧", "一覧を見", "リスト", "ls", "何があるか"]], command: "ls -lah" },
  {
    id: "pwd",
    group: "files",
    keywords: [["今いる", "どこにいる", "現在地", "カレントディレクトリ", "pwd", "今の場所"]],
    command: "pwd",
  },
  {
    id: "open_finder",
    group: "files",
    keywords: [["finder", "ふぁいんだ", "ファイルマネージャ", "フォルダを開", "ここを開"]],
    command: "xdg-open .",
    requires: "xdg-open",
    installWith: aptInstall("xdg-utils"),
  },
  {
    id: "folder_size",
    group: "files",
    keywords: [
      ["フォルダ", "ディレクトリ", "ここ", "この場所"],
      ["容量", "サイズ", "大きさ", "何gb", "何mb"],
    ],
    command: "du -sh .",
  },
  {
    id: "make_folder",
    group: "files",
    keywords: [
      ["フォルダ", "ディレクトリ"],
      ["作", "つく", "新規", "mkdir"],
    ],
    command: 'mkdir "{folder}"',
    slots: [text("folder")],
  },
  {
    id: "find_by_name",
    group: "files",
    keywords: [
      ["探", "さが", "見つけ", "どこ", "検索"],
      ["ファイル", "フォルダ", "書類", "file"],
    ],
    excludes: ["中身", "文字", "文言", "文章"],
    command: 'find . -iname "*{name}*"',
    slots: [text("name")],
  },
  {
    id: "find_large_files",
    group: "files",
    keywords: [
      ["大き", "でか", "重い", "容量"],
      ["ファイル", "順", "調べ", "探", "一覧"],
    ],
    command: "du -ah . | sort -rh | head -20",
  },
  {
    id: "count_files",
    group: "files",
    keywords: [
      ["ファイル", "写真", "画像", "何個", "件数"],
      ["数", "いくつ", "何枚", "カウント"],
    ],
    command: "ls -1 | wc -l",
  },
  {
    id: "zip_folder",
    group: "files",
    keywords: [["zip", "じっぷ", "圧縮ファイル", "まとめて送", "固め"]],
    excludes: ["解凍", "展開", "開い"],
    command: 'zip -r "{file}.zip" "{file}"',
    slots: [{ ...file, placeholder: "folder" }],
  },
  { id: "unzip", group: "files", keywords: [["解凍", "展開", "unzip", "開い"]], command: 'unzip "{file}"', slots: [file] },
  {
    id: "trash_file",
    group: "files",
    keywords: [["ごみ箱", "捨て", "削除", "消し", "消す"]],
    command: 'gio trash "{file}"',
    slots: [file],
    requires: "gio",
    installWith: aptInstall("libglib2.0-bin"),
  },
];

const video: Recipe[] = [
  {
    id: "video_split_seconds",
    group: "video",
    keywords: [VIDEO_WORDS, ["分割", "切り出", "切りだ", "カット", "ばらば", "刻", "区切", "split"]],
    command:
      'ffmpeg -i "{file}" -c copy -f segment -segment_time {seconds} -reset_timestamps 1 "part_%03d.mp4"',
    slots: [file, { name: "seconds", kind: "number", units: ["秒", "分"], toSeconds: true, fallback: "10" }],
    requires: "ffmpeg",
  },
  {
    id: "video_to_audio",
    group: "video",
    keywords: [VIDEO_WORDS, ["音声", "音だけ", "音を", "オーディオ", "mp3", "音源"]],
    command: 'ffmpeg -i "{file}" -vn -acodec libmp3lame -q:a 2 "{file}.mp3"',
    slots: [file],
    requires: "ffmpeg",
  },
  {
    id: "video_to_gif",
    group: "video",
    keywords: [VIDEO_WORDS, ["gif", "じふ"]],
    command: 'ffmpeg -i "{file}" -vf "fps=12,scale=640:-1:flags=lanczos" "{file}.gif"',
    slots: [file],
    requires: "ffmpeg",
  },
  {
    id: "video_compress",
    group: "video",
    keywords: [VIDEO_WORDS, SMALLER_WORDS],
    command: 'ffmpeg -i "{file}" -vcodec libx264 -crf 28 -preset medium "small_{file}"',
    slots: [file],
    requires: "ffmpeg",
  },
  {
    id: "video_info",
    group: "video",
    keywords: [VIDEO_WORDS, ["長さ", "何分", "情報", "尺", "解像度", "サイズを調べ", "調べ"]],
    excludes: ["分割", "切り出", "カット", "音声", "gif"],
    command: 'ffprobe -hide_banner "{file}"',
    slots: [file],
    requires: "ffprobe",
    installWith: aptInstall("ffmpeg"),
  },
];

const image: Recipe[] = [
  {
    id: "image_resize_width",
    group: "image",
    keywords: [IMAGE_WORDS, ["リサイズ", "幅", "横幅", "縮小", "サイズを変", "大きさを変"]],
    command: 'convert "{file}" -resize {width} "{file}"',
    slots: [file, { name: "width", kind: "number", units: ["px", "ピクセル", "ドット"], fallback: "1920" }],
    requires: "convert",
    installWith: IMAGEMAGICK,
  },
  {
    id: "image_to_jpg",
    group: "image",
    keywords: [IMAGE_WORDS, ["jpg", "jpeg", "じぇいぺぐ"]],
    excludes: ["リサイズ", "幅", "縮小"],
    command: 'convert "{file}" "{file}.jpg"',
    slots: [file],
    requires: "convert",
    installWith: IMAGEMAGICK,
  },
  {
    id: "image_to_png",
    group: "image",
    keywords: [IMAGE_WORDS, ["png", "ぴんぐ"]],
    excludes: ["リサイズ", "幅", "縮小"],
    command: 'convert "{file}" "{file}.png"',
    slots: [file],
    requires: "convert",
    installWith: IMAGEMAGICK,
  },
  {
    id: "image_compress",
    group: "image",
    keywords: [IMAGE_WORDS, SMALLER_WORDS],
    command: 'convert "{file}" -quality 60 "small_{file}.jpg"',
    slots: [file],
    requires: "convert",
    installWith: IMAGEMAGICK,
  },
  {
    id: "image_info",
    group: "image",
    keywords: [IMAGE_WORDS, ["サイズ", "大きさ", "何ピクセル", "情報"]],
    excludes: ["変", "リサイズ", "縮小", "小さく"],
    command: 'identify "{file}"',
    slots: [file],
    requires: "identify",
    installWith: IMAGEMAGICK,
  },
];

const textRecipes: Recipe[] = [
  {
    id: "grep_in_files",
    group: "text",
    keywords: [
      ["中身", "文字", "文言", "文章", "テキスト", "書いてある"],
      ["探", "さが", "検索", "見つけ", "どこ", "含む"],
    ],
    command: 'grep -rin "{text}" .',
    slots: [text("text")],
  },
  { id: "count_lines", group: "text", keywords: [["行数", "何行", "行を数"]], command: 'wc -l "{file}"', slots: [file] },
  {
    id: "pretty_json",
    group: "text",
    keywords: [["json"], ["整形", "見やす", "きれい", "読みやす"]],
    command: 'cat "{file}" | python3 -m json.tool',
    slots: [file],
  },
];

const git: Recipe[] = [
  {
    id: "git_status",
    group: "git",
    keywords: [
      ["git", "ぎっと", "変更", "差分"],
      ["状態", "確認", "見た", "何が変", "status"],
    ],
    command: "git status",
  },
  {
    id: "git_log",
    group: "git",
    keywords: [
      ["git", "ぎっと", "コミット"],
      ["履歴", "ログ", "一覧", "log"],
    ],
    command: "git log --oneline -20",
  },
  {
    id: "git_pull",
    group: "git",
    keywords: [
      ["git", "ぎっと"],
      ["取得", "最新", "引っ張", "pull", "取り込"],
    ],
    command: "git pull",
  },
  {
    id: "git_push",
    group: "git",
    keywords: [
      ["git", "ぎっと"],
      ["送", "あげ", "上げ", "push", "反映"],
    ],
    command: "git push",
  },
  {
    id: "git_commit_all",
    group: "git",
    keywords: [
      ["コミット", "commit"],
      ["保存", "して", "する", "したい"],
    ],
    excludes: ["履歴", "ログ", "取り消", "戻", "やり直", "undo"],
    command: 'git add -A && git commit -m "{message}"',
    slots: [text("message")],
  },
  {
    id: "git_new_branch",
    group: "git",
    keywords: [
      ["ブランチ", "branch"],
      ["作", "新し", "切る", "切っ"],
    ],
    command: 'git switch -c "{branch}"',
    slots: [text("branch")],
  },
  {
    id: "git_undo_commit",
    group: "git",
    keywords: [
      ["コミット", "commit"],
      ["取り消", "戻し", "戻す", "やり直", "undo"],
    ],
    command: "git reset --soft HEAD~1",
  },
];

const inspect: Recipe[] = [
  {
    id: "disk_free",
    group: "inspect",
    keywords: [["ディスク", "ストレージ", "空き", "残り容量", "hdd", "ssd"]],
    command: "df -h",
  },
  { id: "now", group: "inspect", keywords: [["日付", "時刻", "何時", "今日は何"]], command: "date" },
  {
    id: "my_ip",
    group: "inspect",
    keywords: [
      ["ip", "あいぴー", "アドレス"],
      ["自分", "この", "調べ", "確認", "何"],
    ],
    command: "hostname -I",
    requires: "hostname",
  },
  {
    id: "net_check",
    group: "inspect",
    keywords: [
      ["ネット", "インターネット", "通信", "回線"],
      ["つながっ", "繋がっ", "確認", "調べ", "見て"],
    ],
    command: `ping -c 3 ${PING_RESOLVER}`,
  },
  {
    id: "port_user",
    group: "inspect",
    keywords: [
      ["ポート", "port"],
      ["使っ", "占有", "誰", "何が", "空い", "調べ"],
    ],
    command: "lsof -i :{port}",
    slots: [{ name: "port", kind: "number", fallback: "3000" }],
  },
  {
    id: "kill_by_name",
    group: "inspect",
    keywords: [
      ["プロセス", "アプリ", "プログラム"],
      ["終了", "止め", "kill", "殺", "強制終了"],
    ],
    command: 'pkill -f "{name}"',
    slots: [text("name")],
  },
];

const net: Recipe[] = [
  {
    id: "download_url",
    group: "net",
    keywords: [
      ["ダウンロード", "download", "落と", "取得"],
      ["url", "http", "リンク", "ファイル"],
    ],
    command: 'curl -LO "{url}"',
    slots: [text("url")],
  },
  {
    id: "fetch_url",
    group: "net",
    keywords: [
      ["url", "http"],
      ["中身", "見る", "表示", "読み"],
    ],
    command: 'curl -s "{url}"',
    slots: [text("url")],
  },
];

/** The groups' lists in group order; also the matcher's tie-break order. */
export const RECIPES: readonly Recipe[] = [...agents, ...files, ...video, ...image, ...textRecipes, ...git, ...inspect, ...net];

export const RECIPE_LABELS: Readonly<Record<string, TextPair>> = {
  claude_code_install: ["Claude Code を入れる", "Install Claude Code"],
  claude_code_update: ["Claude Code を最新にする", "Update Claude Code"],
  grok_install: ["Grok を入れる", "Install Grok"],
  grok_update: ["Grok を最新にする", "Update Grok"],
  antigravity_install: ["Antigravity を入れる", "Install Antigravity"],
  antigravity_update: ["Antigravity を最新にする", "Update Antigravity"],
  list: ["ファイル一覧を見る", "List files"],
  pwd: ["今いる場所を確認する", "Show where I am"],
  open_finder: ["このフォルダをファイルマネージャーで開く", "Open this folder in the file manager"],
  folder_size: ["このフォルダの合計サイズを見る", "Show this folder’s total size"],
  make_folder: ["新しいフォルダを作る", "Make a new folder"],
  find_by_name: ["名前でファイルを探す", "Find files by name"],
  find_large_files: ["容量の大きいファイルを大きい順に見る", "List the largest files first"],
  count_files: ["ここにあるファイルの数を数える", "Count the files here"],
  zip_folder: ["フォルダをzipで固める", "Zip up a folder"],
  unzip: ["zipを解凍する", "Unzip a file"],
  trash_file: ["ファイルをゴミ箱に捨てる", "Move a file to Trash"],
  video_split_seconds: ["動画を決めた秒数ごとに切り分ける", "Split a video into fixed-length parts"],
  video_to_audio: ["動画から音声だけを取り出す", "Extract the audio from a video"],
  video_to_gif: ["動画をGIFにする", "Turn a video into a GIF"],
  video_compress: ["動画の容量を小さくする", "Make a video smaller"],
  video_info: ["動画の長さや解像度を調べる", "Show a video’s length and size"],
  image_resize_width: ["画像の幅を指定してリサイズする", "Resize an image to a given width"],
  image_to_jpg: ["画像をJPGにする", "Convert an image to JPG"],
  image_to_png: ["画像をPNGにする", "Convert an image to PNG"],
  image_compress: ["画像の容量を小さくする", "Make an image smaller"],
  image_info: ["画像の大きさと形式を調べる", "Show an image’s size and format"],
  grep_in_files: ["ファイルの中身から文字を探す", "Search inside files"],
  count_lines: ["ファイルの行数を数える", "Count lines in a file"],
  pretty_json: ["JSONを整形して見やすくする", "Pretty-print JSON"],
  git_status: ["gitの変更を確認する", "Show git changes"],
  git_log: ["コミット履歴を見る", "Show commit history"],
  git_pull: ["最新の状態を取り込む（pull）", "Pull the latest"],
  git_push: ["変更をリモートに送る（push）", "Push changes"],
  git_commit_all: ["変更を全部コミットする", "Commit all changes"],
  git_new_branch: ["新しいブランチを作って切り替える", "Create and switch to a new branch"],
  git_undo_commit: ["直前のコミットを取り消す", "Undo the last commit"],
  disk_free: ["ディスクの空き容量を見る", "Show free disk space"],
  now: ["今日の日付と時刻を表示する", "Show today’s date and time"],
  my_ip: ["自分のIPアドレスを調べる", "Show my IP address"],
  net_check: ["インターネットに繋がるか確認する", "Check internet connection"],
  port_user: ["特定のポートを使っているアプリを調べる", "Find what is using a port"],
  kill_by_name: ["名前を指定してアプリを強制終了する", "Force-quit an app by name"],
  download_url: ["URLからファイルをダウンロードする", "Download a file from a URL"],
  fetch_url: ["URLの中身を見る", "Fetch the contents of a URL"],
};

export const GROUP_LABELS: Readonly<Record<RecipeGroup, TextPair>> = {
  agents: ["AIエージェント", "AI agents"],
  files: ["ファイル・フォルダ", "Files & folders"],
  video: ["動画", "Video"],
  image: ["画像・写真", "Images & photos"],
  text: ["テキスト", "Text"],
  git: ["git", "git"],
  inspect: ["調べる", "Inspect"],
  net: ["ネット・ダウンロード", "Network & downloads"],
};

export const SLOT_LABELS: Readonly<Record<string, TextPair>> = {
  folder: ["フォルダ名", "Folder name"],
  name: ["探す言葉", "Search word"],
  file: ["ファイル名", "File name"],
  text: ["探す文字", "Text to find"],
  message: ["コミットのメッセージ", "Commit message"],
  branch: ["ブランチ名", "Branch name"],
  port: ["ポート番号（例: 3000）", "Port number (e.g. 3000)"],
  url: ["URL", "URL"],
};
