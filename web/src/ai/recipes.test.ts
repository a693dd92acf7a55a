import { afterEach, describe, expect, it } from "vitest";
import { applyLanguage, resetLanguageForTest } from "../i18n/language";
import { classifyDanger } from "./danger";
import {
  installCommandOf,
  matchRecipe,
  normalizeKeywords,
  recipeGroups,
  recipeLabel,
  groupLabel,
  requiredSlots,
  scoreRecipe,
  slotLabel,
} from "./recipes";
import { RECIPE_GROUP_ORDER, RECIPES, type Recipe } from "./recipeTable";

const recipe = (id: string): Recipe => {
  const found = RECIPES.find((r) => r.id === id);
  if (!found) throw new Error(`no recipe ${id}`);
  return found;
};
afterEach(resetLanguageForTest);

describe("recipe table", () => {
  // [recipe, a request that must pick it, a near request that must not]
  const cases: [string, string, string][] = [
    ["claude_code_install", "Claude Codeを入れたい", "クロードを最新にしたい"],
    ["claude_code_update", "クロードを最新にしたい", "claudeをインストール"],
    ["grok_install", "grokをインストールして", "grokを更新"],
    ["grok_update", "グロックをアップデート", "ぐろっくを入れて"],
    ["antigravity_install", "antigravityを導入したい", "antigravityを最新に"],
    ["antigravity_update", "Antigravityを最新にして", "antigravityをセットアップ"],
    ["list", "ファイル一覧を見たい", "ファイルの数を数えたい"],
    ["pwd", "今いる場所はどこ", "このフォルダの容量"],
    ["open_finder", "Finderで開いて", "zipを解凍"],
    ["folder_size", "このフォルダの容量を知りたい", "大きいファイルを探したい"],
    ["make_folder", "新しいフォルダを作って", "フォルダを開いて"],
    ["find_by_name", "ファイルを探して", "ファイルの中身から文字を探して"],
    ["find_large_files", "大きいファイルを探したい", "ファイル一覧を見たい"],
    ["count_files", "写真が何枚あるか数えて", "ファイルを探して"],
    ["zip_folder", "このフォルダをzipで固めて", "zipを解凍して"],
    ["unzip", "「archive.zip」を解凍して", "フォルダをzipで固めて"],
    ["trash_file", "「old.txt」をゴミ箱に捨てて", "コミットを取り消したい"],
    ["video_split_seconds", "動画を10秒ごとに分割", "動画から音声だけ取り出して"],
    ["video_to_audio", "movie.mp4 から音声を取り出したい", "動画をGIFにしたい"],
    ["video_to_gif", "動画をGIFにしたい", "画像をpngに変換"],
    ["video_compress", "動画を小さくしたい", "写真を圧縮したい"],
    ["video_info", "動画の長さを調べたい", "動画を10秒で分割して長さを調べる"],
    ["image_resize_width", "写真をリサイズして幅800pxに", "写真をjpgにしたい"],
    ["image_to_jpg", "写真をjpgにしたい", "写真を幅800のjpgにリサイズ"],
    ["image_to_png", "画像をpngに変換", "pngの画像を縮小"],
    ["image_compress", "写真を圧縮したい", "動画を圧縮したい"],
    ["image_info", "この画像のサイズを知りたい", "画像のサイズを変えたい"],
    ["grep_in_files", "ファイルの中身から文字を探して", "ファイルを探して"],
    ["count_lines", "「main.ts」の行数を数えて", "ファイルの数を数えて"],
    ["pretty_json", "jsonを整形して", "jsonファイルを探して"],
    ["git_status", "gitの状態を確認", "git status"],
    ["git_log", "ｇｉｔのログ", "gitで最新を取り込む"],
    ["git_pull", "gitで最新を取り込む", "gitで変更をリモートに送りたい"],
    ["git_push", "gitで変更をリモートに送りたい", "gitで最新を取り込む"],
    ["git_commit_all", "変更を全部コミットしたい", "コミットを取り消したい"],
    ["git_new_branch", "新しいブランチを作りたい", "新しいフォルダを作って"],
    ["git_undo_commit", "コミットを取り消したい", "変更を全部コミットしたい"],
    ["disk_free", "ディスクの空きを見たい", "このフォルダの容量"],
    ["now", "今日は何日？", "自分のIPアドレスを調べて"],
    ["my_ip", "自分のIPアドレスを調べて", "インターネットに繋がってるか確認して"],
    ["net_check", "インターネットに繋がってるか確認して", "ポート3000を使ってるのは誰"],
    ["port_user", "ポート8080を使っているのは誰", "アプリを強制終了したい"],
    ["kill_by_name", "アプリを強制終了したい", "ポートを調べて"],
    ["download_url", "URLからファイルをダウンロード", "URLの中身を見る"],
    ["fetch_url", "URLの中身を見る", "URLからファイルをダウンロード"],
  ];

  it("covers every recipe once, in group order", () => {
    expect(RECIPES).toHaveLength(45);
    expect(cases.map(([id]) => id)).toEqual(RECIPES.map((r) => r.id));
    const groupIndex = RECIPES.map((r) => RECIPE_GROUP_ORDER.indexOf(r.group));
    expect(groupIndex).toEqual([...groupIndex].sort((a, b) => a - b));
  });

  it.each(cases)("%s is picked by %j and not by %j", (id, picks, doesNotPick) => {
    expect(matchRecipe(picks, RECIPES)?.intent.id).toBe(id);
    expect(matchRecipe(doesNotPick, RECIPES)?.intent.id).not.toBe(id);
  });

  it("proposes no recipe command that the danger rules call critical", () => {
    for (const r of RECIPES) expect(classifyDanger(r.command).level, r.id).not.toBe("critical");
  });

  it("keeps every double-quoted word of a command free of characters the shell would act on", () => {
    // The filler rebuilds such words in single quotes, which is only faithful for plain text.
    for (const r of RECIPES) {
      for (const [, word] of r.command.matchAll(/"([^"]*)"/g)) expect(word, r.id).not.toMatch(/[$`\\!]/);
    }
  });

  it.each(["ja", "en"])("has a label in %s for every recipe, group and required slot", async (code) => {
    await applyLanguage(code);
    for (const r of RECIPES) {
      expect(recipeLabel(r.id)).not.toBe(r.id);
      for (const { placeholder, name } of requiredSlots(r)) {
        expect(slotLabel(placeholder ?? name)).not.toBe(placeholder ?? name);
      }
    }
    expect(groupLabel("video")).toBe(code === "ja" ? "動画" : "Video");
    expect(recipeLabel("no_such_recipe")).toBe("no_such_recipe");
    expect(slotLabel("seconds")).toBe("seconds");
    expect(recipeLabel("list")).toBe(code === "ja" ? "ファイル一覧を見る" : "List files");
  });
});

describe("normalizeKeywords", () => {
  it.each([
    ["ＧＩＴ　のログ", "gitのろぐ"],
    ["ｸﾛｰﾄﾞ", "くろーど"],
    ["ヴァ ヵヶ", "ゔぁゕゖ"],
    [" a\tb\nc ", "abc"],
  ])("%j → %j", (input, output) => {
    expect(normalizeKeywords(input)).toBe(output);
  });
});

describe("matchRecipe", () => {
  it("scores the longest hit of each keyword group", () => {
    const m = matchRecipe("ファイル一覧を見たい", RECIPES);
    expect(m).toMatchObject({ command: "ls -lah", score: 6, missing: [], filled: {} });
    expect(scoreRecipe(normalizeKeywords("コミットを取り消したい"), recipe("trash_file"))).toBe(2);
    expect(scoreRecipe(normalizeKeywords("コミットを取り消したい"), recipe("git_undo_commit"))).toBe(7);
  });

  it("matches nothing for an empty request or one that the AI must answer", () => {
    for (const request of ["", "   \n", "git status", "天気を教えて"]) expect(matchRecipe(request, RECIPES)).toBeNull();
  });

  it("keeps the first of equally scored recipes", () => {
    const a: Recipe = { id: "a", group: "files", keywords: [["xyz"]], command: "a" };
    const b: Recipe = { id: "b", group: "files", keywords: [["xyz"]], command: "b" };
    expect(matchRecipe("xyz", [a, b])?.intent.id).toBe("a");
    expect(matchRecipe("xyz", [b, a])?.intent.id).toBe("b");
  });

  it("hits ASCII keywords only as whole words", () => {
    expect(matchRecipe("lsしたい", RECIPES)?.intent.id).toBe("list");
    expect(matchRecipe("toolsを", RECIPES)).toBeNull();
  });

  it.each([
    ["動画を10秒ごとに分割", { seconds: "10" }, "{file}", "-segment_time 10 "],
    ["動画を3分ごとに分割", { seconds: "180" }, "{file}", "-segment_time 180 "],
    ["動画を2.5分で区切って", { seconds: "150" }, "{file}", "-segment_time 150 "],
    ["動画を１０秒ごとに分割", { seconds: "10" }, "{file}", "-segment_time 10 "],
    ["動画を10個に分割", { seconds: "10" }, "{file}", "-segment_time 10 "],
    ["clip.mov を30秒ずつカット", { file: "clip.mov", seconds: "30" }, null, '-i "clip.mov"'],
  ])("fills the video split of %j", (request, filled, missing, fragment) => {
    const m = matchRecipe(request, RECIPES);
    expect(m?.intent.id).toBe("video_split_seconds");
    expect(m?.filled).toEqual(filled);
    expect(m?.missing.map((s) => `{${s.name}}`)[0] ?? null).toBe(missing);
    expect(m?.command).toContain(fragment);
  });

  it("fills numbers with and without units, falling back when none is given", () => {
    expect(matchRecipe("ポート8080を使っているのは誰", RECIPES)?.command).toBe("lsof -i :8080");
    expect(matchRecipe("ポートを使っているのは誰", RECIPES)?.command).toBe("lsof -i :3000");
    const resize = matchRecipe("写真をリサイズして幅800pxに", RECIPES);
    expect(resize?.command).toBe('convert "{file}" -resize 800 "{file}"');
    expect(resize?.missing.map((s) => s.name)).toEqual(["file"]);
    expect(matchRecipe("写真を800にリサイズ", RECIPES)?.filled.width).toBe("1920");
  });

  it.each([
    ["「my file.txt」をゴミ箱に捨てて", "file.txt"],
    ["「my file」をゴミ箱に捨てて", "my file"],
    ["'notes v2' を捨てて", "notes v2"],
    ["古い old.log、を捨てて", "old.log"],
    ["report.pdfを捨てて", undefined],
    ["ゴミ箱に捨てて", undefined],
  ])("finds the path in %j", (request, file) => {
    const m = matchRecipe(request, RECIPES);
    expect(m?.intent.id).toBe("trash_file");
    expect(m?.filled.file).toBe(file);
    expect(m?.command).toBe(file === undefined ? 'gio trash "{file}"' : `gio trash "${file}"`);
  });

  it("opens the file manager when asked by that name", () => {
    expect(matchRecipe("ファイルマネージャーで開いて", RECIPES)?.command).toBe("xdg-open .");
  });

  it("never takes a text slot from the request", () => {
    const m = matchRecipe("「fix typo」でコミットしたい", RECIPES);
    expect(m?.intent.id).toBe("git_commit_all");
    expect(m?.missing.map((s) => s.name)).toEqual(["message"]);
  });
});

describe("recipe groups and slots", () => {
  it("lists the groups in order with their recipes in table order", () => {
    const groups = recipeGroups();
    expect(groups.map((g) => g.group)).toEqual([...RECIPE_GROUP_ORDER]);
    expect(groups.flatMap((g) => g.intents)).toEqual(RECIPES);
  });

  it("gives only slots without a fallback as required", () => {
    expect(requiredSlots(recipe("video_split_seconds")).map((s) => s.name)).toEqual(["file"]);
    expect(requiredSlots(recipe("port_user"))).toEqual([]);
    expect(requiredSlots(recipe("list"))).toEqual([]);
    for (const r of RECIPES) expect(requiredSlots(r).length, r.id).toBeLessThanOrEqual(1);
  });

  it("installs a required program with its own installer or its Debian package", () => {
    expect(installCommandOf(recipe("video_to_gif"))).toBe("sudo apt install ffmpeg");
    expect(installCommandOf(recipe("video_info"))).toBe("sudo apt install ffmpeg");
    expect(installCommandOf(recipe("image_info"))).toBe("sudo apt install imagemagick");
    expect(installCommandOf(recipe("claude_code_update"))).toBe(recipe("claude_code_install").command);
    expect(installCommandOf(recipe("list"))).toBeUndefined();
  });
});
