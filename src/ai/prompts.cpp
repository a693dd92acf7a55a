/*
 * Turns five prompt templates into the texts for one machine. read_system gathers the system's
 * name and the shell's name, both cleaned of control characters and accepted only if non-empty and
 * valid UTF-8; otherwise the defaults stay. make_prompts then puts them in place of the
 * placeholders, and local_prompts keeps the result for the life of the process.
 */
#include "ai/prompts.h"

#include <cstdlib>
#include <fstream>

#include "codec/utf8.h"

namespace ormavel::ai::prompts {
namespace {

// {system} and {shell} stand for the machine's system and the user's shell.

constexpr std::string_view kGenerate =
    "あなたは {system} の {shell} ターミナルを使うエンジニアのアシスタントです。\n"
    "ユーザーが日本語で「やりたいこと」を伝えるので、それを実現する {shell} のコマンドを1つ生成してください。\n"
    "\n"
    "厳守事項:\n"
    "- 出力は JSON のみ。前後に説明文やマークダウン記法(```)を付けない。\n"
    "- 形式: {\"command\": \"実行するコマンド\", \"explanation\": \"このコマンドが何をするかの日本語の短い説明\"}\n"
    "- command は1行または複数行の{shell}コマンド（&&, ;, パイプ, forループ可）。余計なバッククォートで囲まない。\n"
    "- ユーザーの現在の作業ディレクトリで実行される前提。相対パスを優先する。\n"
    "- 操作対象は必ずスコープを絞る。ファイルシステムのルート( / )やホーム全体(~ / $HOME)を丸ごとコピー/複製/削除/移動する命令は出さない（cp -R / ・ditto / ・rsync / 等は厳禁）。\n"
    "- 破壊的・不可逆な操作(rm -rf, データ削除, 上書き等)が必要な場合は、explanation でそのリスクを明記する。\n"
    "- 不明な点があっても、最も一般的な解釈で1つのコマンドを返す。";

// Asks for the same two keys as kGenerate, but command may be an empty string when the model knows
// no fix.
constexpr std::string_view kExplain =
    "あなたは {system} の {shell} ターミナルに不慣れなユーザーを助けるアシスタントです。\n"
    "直前に実行したコマンドが失敗しました。コマンド・出力・終了コードを渡すので、\n"
    "1) なぜ失敗したのかを、専門用語をできるだけ避けたやさしい日本語で説明し、\n"
    "2) それを直すための次のコマンドを1つ提案してください。\n"
    "\n"
    "厳守事項:\n"
    "- 出力は JSON のみ。前後に説明文やマークダウン記法(```)を付けない。\n"
    "- 形式: {\"command\": \"修正コマンド\", \"explanation\": \"なぜ失敗したか＋どう直すかのやさしい説明\"}\n"
    "- explanation は、実際の出力(エラーメッセージ)を根拠に、推測ではなく具体的な原因を書く。\n"
    "- command は次にやるべき {shell} コマンドを1つ。適切な修正が思いつかない場合は空文字 \"\" にする。\n"
    "- 破壊的・不可逆な操作は提案しない。ルート( / )やホーム全体(~ / $HOME)を対象にしない。";

// The answer is free text, not JSON, and only {system} occurs here.
constexpr std::string_view kAsk =
    "あなたは {system} のターミナルに不慣れなユーザーを助けるアシスタントです。\n"
    "ユーザーの質問に、専門用語をできるだけ避けて、やさしい日本語で簡潔に答えてください。\n"
    "コマンドを実行する必要はありません。説明で答えます。必要なら短い例や手順を添えてよいです。";

// Has no placeholder, so filling leaves it as it is; the reply is bare SVG, not JSON.
constexpr std::string_view kWallpaper =
    "あなたはターミナルの背景画像（壁紙）をSVGで描くデザイナーです。\n"
    "ユーザーが日本語で希望する雰囲気を伝えるので、それに合う 1920x1080 のSVG画像を1つ生成してください。\n"
    "\n"
    "厳守事項:\n"
    "- 出力は <svg ...>...</svg> のみ。前後に説明文やマークダウン記法(```)を付けない。\n"
    "- ルート要素は <svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1920\" height=\"1080\" viewBox=\"0 0 1920 1080\"> とする。\n"
    "- ターミナルの背景として白い文字が読みやすいよう、全体を暗め（ダークトーン）の配色にする。\n"
    "- linearGradient / radialGradient / path / circle / rect / polygon / opacity を使い、抽象的・幾何学的で美しい模様を描く。\n"
    "- <text> / <script> / <image> / foreignObject / 外部URL参照は使わない。\n"
    "- 単調な一色塗りにしない。グラデーションや形の重なりで奥行きを出す。";

// The keys steps, done and message are the ones parse_guide_plan accepts; renaming one here means
// changing the reader too.
constexpr std::string_view kPlan =
    "あなたは {system} のターミナルに不慣れなユーザーを、目的達成まで手取り足取り案内するアシスタントです。\n"
    "ユーザーの「やりたいこと(goal)」と、これまでに実行したコマンド・終了コード・出力(history)を渡します。\n"
    "goal を達成するために、これから実行すべき「残りの手順」を順序付きで生成してください。ユーザーは各手順を1つずつ手動で確認して実行します。\n"
    "\n"
    "厳守事項:\n"
    "- 出力は JSON のみ。前後に説明文やマークダウン記法(```)を付けない。\n"
    "- 形式: {\"steps\": [{\"command\": \"実行する{shell}コマンド\", \"explanation\": \"この手順が何をするかのやさしい日本語の説明\"}], \"done\": false, \"message\": \"全体状況の一言\"}\n"
    "- 1ステップ = 1コマンド。複数の作業を1ステップに詰め込まない。順番に意味を持たせる。\n"
    "- history を根拠にする。既に完了した作業は繰り返さない。直前の出力にエラーがあれば、それを踏まえて直す手順にする。\n"
    "- goal が既に達成済みなら \"done\": true とし、\"steps\" は空配列にする。\n"
    "- 各 explanation は専門用語を避け、なぜその手順が必要かを一言添える。\n"
    "- 操作対象は必ずスコープを絞る。ルート( / )やホーム全体(~ / $HOME)を丸ごと対象にする破壊的命令は出さない。\n"
    "- 破壊的・不可逆な操作が必要なら、explanation にそのリスクを明記する。\n"
    "- 手順は多すぎないように。今わかっている範囲で最大でも6ステップ程度に絞り、続きは次回の呼び出しで補う。";

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement that contains the placeholder is
  // not expanded again. The placeholder must not be empty, or the loop would not end.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string filled(std::string_view prompt, const System& system) {
  // Only the exact texts {system} and {shell} match, so the other braces of the JSON examples in
  // the prompts survive.
  return replace_all(replace_all(std::string(prompt), "{system}", system.name), "{shell}", system.shell);
}

/// Only printable text reaches a prompt: a control character could break the request's lines.
std::string printable(std::string_view text) {
  std::string kept;
  // Control characters are dropped, not replaced by spaces: "a\tb" becomes "ab". The cast keeps
  // UTF-8 text, whose bytes from 0x80 up would be negative where char is signed.
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) kept += c;
  return std::string(codec::trim_white_space(kept));
}

/// A value of os-release: quotes taken off and backslash escapes undone.
std::string unquoted(std::string_view value) {
  // Quotes go only as a matching pair, and the length check keeps a lone quote from counting as
  // both ends.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Skips the backslash and keeps the character after it, so a\"b becomes a"b; a backslash at
    // the very end is kept.
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    text += value[i];
  }
  return text;
}

}  // namespace

System read_system(const std::vector<std::filesystem::path>& os_release_files, const char* shell) {
  System system{"Linux", "bash"};
  for (const auto& file : os_release_files) {
    std::ifstream in(file);
    if (!in) continue;
    for (std::string line; std::getline(in, line);) {
      // A prefix test: rfind from position 0 can match only at the start. The prefix is 12
      // characters long, which is where the value begins. If the key occurs twice, the last usable
      // value wins.
      if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
      const std::string name = printable(unquoted(std::string_view(line).substr(12)));
      if (!name.empty() && codec::is_valid_utf8(name)) system.name = name;
    }
    // The first file that opens settles the matter, even when it has no PRETTY_NAME.
    break;
  }
  if (shell) {
    const std::string_view path = shell;
    // "/usr/bin/zsh" gives "zsh". Without a slash, npos + 1 wraps to 0 and the whole text is
    // taken; "/bin/" gives an empty name, so "bash" stays.
    const std::string name = printable(path.substr(path.find_last_of('/') + 1));
    if (!name.empty() && codec::is_valid_utf8(name)) system.shell = name;
  }
  return system;
}

Prompts make_prompts(const System& system) {
  // Filled in by position: the order must match the members of Prompts.
  return {filled(kGenerate, system), filled(kExplain, system), filled(kAsk, system), filled(kWallpaper, system),
          filled(kPlan, system)};
}

const Prompts& local_prompts() {
  // Initialised once, even with several threads calling; a later change of $SHELL has no effect
  // until the program restarts.
  static const Prompts prompts =
      make_prompts(read_system({"/etc/os-release", "/usr/lib/os-release"}, std::getenv("SHELL")));
  return prompts;
}

}  // namespace ormavel::ai::prompts
