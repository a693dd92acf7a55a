// Example requests in everyday words; choosing one submits it as a request.
import type { TextPair } from "../ai/labels";
import { Lpair } from "../i18n/language";

export interface SuggestionGroup {
  label: TextPair;
  items: readonly TextPair[];
}

export const suggestionGroups: readonly SuggestionGroup[] = [
  {
    label: ["はじめる（インストール・準備）", "Get started (install & setup)"],
    items: [
      ["Claude Code を入れたい", "I want to install Claude Code"],
      ["Homebrew（インストール管理ツール）を入れたい", "Install Homebrew (the package manager)"],
      ["Node.js を入れたい", "Install Node.js"],
      ["Python を入れたい", "Install Python"],
      ["git を使えるようにしたい", "Set up git so I can use it"],
      ["Visual Studio Code を入れたい", "Install Visual Studio Code"],
      ["Docker を入れたい", "Install Docker"],
      ["Xcodeのコマンドラインツールを入れたい", "Install the Xcode command line tools"],
    ],
  },
  {
    label: ["ファイル・フォルダ", "Files & folders"],
    items: [
      ["今のフォルダのファイル一覧を見る", "List the files in this folder"],
      ["隠しファイルも含めて一覧を見る", "List files including hidden ones"],
      ["新しいフォルダを作る", "Create a new folder"],
      ["ファイルの名前を変える", "Rename a file"],
      ["ファイルを別の名前でコピーする", "Copy a file under a new name"],
      ["ファイルを別のフォルダへ移動する", "Move a file to another folder"],
      ["ファイルをゴミ箱に捨てる", "Move a file to the trash"],
      ["空のファイルを作る", "Create an empty file"],
      ["ファイルの中身を見る", "Show the contents of a file"],
      ["ファイルの先頭だけ見る", "Show just the beginning of a file"],
      ["このフォルダをファイルマネージャーで開く", "Open this folder in the file manager"],
      ["このフォルダをzipで固める", "Zip up this folder"],
      ["zipファイルを展開する", "Unzip a zip file"],
      ["フォルダの中のファイル数を数える", "Count the files in this folder"],
      ["フォルダの合計サイズを見る", "Show the total size of this folder"],
    ],
  },
  {
    label: ["探す", "Find things"],
    items: [
      ["名前でファイルを探す", "Find a file by name"],
      ["ファイルの中の文字列を探す", "Search for text inside files"],
      ["大きいファイル（5MB以上）を探す", "Find large files (over 5MB)"],
      ["最近更新したファイルを新しい順に見る", "List recently updated files, newest first"],
      ["今日変更したファイルを探す", "Find files changed today"],
    ],
  },
  {
    label: ["調べる", "Check"],
    items: [
      ["今いる場所（パス）を確認する", "Show where I am (current path)"],
      ["ディスクの空き容量を見る", "Show free disk space"],
      ["今日の日付と時刻を表示する", "Show today's date and time"],
      ["特定のポートを使っているアプリを調べる", "Find which app is using a specific port"],
      ["自分のIPアドレスを調べる", "Find out my IP address"],
      ["メモリの使用状況を見る", "Show memory usage"],
      ["CPUを多く使っているプロセスを見る", "Show processes using the most CPU"],
      ["インターネットに繋がるか確認する", "Check if I can reach the internet"],
    ],
  },
  {
    label: ["テキスト・変換", "Text & convert"],
    items: [
      ["ファイルの行数を数える", "Count the lines in a file"],
      ["JSONを整形して見やすくする", "Pretty-print JSON to read it"],
      ["CSVを表のように見やすく表示する", "Show a CSV as a readable table"],
    ],
  },
  {
    label: ["ネット・ダウンロード", "Net & download"],
    items: [
      ["URLからファイルをダウンロードする", "Download a file from a URL"],
      ["URLの中身（レスポンス）を見る", "Show the response from a URL"],
    ],
  },
  {
    label: ["git", "git"],
    items: [
      ["gitの変更を確認する", "Check git changes"],
      ["変更を全部コミットする", "Commit all changes"],
      ["最新の状態を取り込む（git pull）", "Pull the latest changes (git pull)"],
      ["変更をリモートに送る（git push）", "Push changes to the remote (git push)"],
      ["新しいブランチを作って切り替える", "Create a new branch and switch to it"],
      ["コミット履歴を見る", "Show the commit history"],
      ["直前のコミットを取り消す（変更は残す）", "Undo the last commit (keep the changes)"],
    ],
  },
];

/** A group as shown: its label and entries in the current language. */
export interface ShownGroup {
  label: string;
  items: string[];
}

/** The entries whose text in the current language contains the typed text; empty groups dropped. */
export function filterSuggestions(groups: readonly SuggestionGroup[], typed: string): ShownGroup[] {
  const needle = typed.trim().toLowerCase();
  return groups
    .map((group) => ({
      label: Lpair(group.label),
      items: group.items.map(Lpair).filter((text) => text.toLowerCase().includes(needle)),
    }))
    .filter((group) => group.items.length > 0);
}
