import { spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { fillRecipe } from "./recipeFill";
import { RECIPES, type Recipe } from "./recipeTable";

const recipe = (id: string): Recipe => RECIPES.find((r) => r.id === id)!;

describe("fillRecipe", () => {
  it.each([
    ["make_folder", { folder: "photos" }, 'mkdir "photos"'],
    ["make_folder", { folder: "it's" }, `mkdir "it's"`],
    ["make_folder", { folder: 'say "hi"' }, `mkdir 'say "hi"'`],
    ["make_folder", { folder: "wow!" }, "mkdir 'wow!'"],
    ["make_folder", { folder: "$HOME" }, "mkdir '$HOME'"],
    ["make_folder", { folder: "`id`" }, "mkdir '`id`'"],
    ["make_folder", { folder: "a\\b" }, "mkdir 'a\\b'"],
    ["make_folder", { folder: "it's $x" }, `mkdir 'it'\\''s $x'`],
    ["make_folder", { folder: "two\nlines\r\u0003" }, 'mkdir "twolines"'],
    ["make_folder", {}, 'mkdir "{folder}"'],
    ["find_by_name", { name: "a!b" }, "find . -iname '*a!b*'"],
    ["zip_folder", { file: "my$dir" }, "zip -r 'my$dir.zip' 'my$dir'"],
    ["git_commit_all", { message: "fix: typo" }, 'git add -A && git commit -m "fix: typo"'],
    ["port_user", { port: "80; rm -rf /" }, "lsof -i :80"],
    ["port_user", {}, "lsof -i :3000"],
    ["image_resize_width", { file: "a.png", width: "800px" }, 'convert "a.png" -resize 800 "a.png"'],
    ["image_compress", { file: "-x.png" }, 'convert "./-x.png" -quality 60 "small_-x.png.jpg"'],
    ["image_to_png", { file: "ephemeral:a.gif" }, 'convert "./ephemeral:a.gif" "./ephemeral:a.gif.png"'],
    ["trash_file", { file: "/tmp/-a.txt" }, 'gio trash "/tmp/-a.txt"'],
    [
      "video_split_seconds",
      { file: "{seconds}" },
      'ffmpeg -i "{seconds}" -c copy -f segment -segment_time 10 -reset_timestamps 1 "part_%03d.mp4"',
    ],
  ])("%s with %j gives %s", (id, values, command) => {
    expect(fillRecipe(recipe(id), values)).toBe(command);
  });

  it("quotes a placeholder that stands outside quotes", () => {
    const bare: Recipe = { id: "x", group: "files", keywords: [], command: "echo {word}", slots: [{ name: "word", kind: "text" }] };
    expect(fillRecipe(bare, { word: "a b" })).toBe("echo 'a b'");
  });
});

// The filled command typed into an interactive shell, where history expansion is on, must act on the
// value exactly as shown: control characters are dropped, everything else is taken literally.
describe.each(["zsh", "bash"])("a filled command typed into interactive %s", (shell) => {
  const args = shell === "zsh" ? ["-f", "-i"] : ["--norc", "--noprofile", "-i"];
  let dir = "";
  afterEach(() => rmSync(dir, { recursive: true, force: true }));

  const typeInto = (lines: string[]) => {
    dir = mkdtempSync(join(tmpdir(), "ormavel-fill-"));
    // "true" gives "!!" and "!-1" a previous command to expand to.
    const run = spawnSync(shell, args, { cwd: dir, input: ["true", ...lines, "exit", ""].join("\n"), encoding: "utf8" });
    expect(run.error).toBeUndefined();
  };

  const values = [
    "plain name",
    "it's",
    'say "hi"',
    "wow!",
    "!!",
    "a!-1b",
    "$HOME",
    "${HOME}x",
    "$(echo hacked)",
    "`echo hacked`",
    "back\\slash",
    "it's $USER!",
    "two\nlines",
    "tab\there",
    "*",
    "{file}",
  ];

  it("makes a folder with exactly the name given", () => {
    typeInto(values.map((folder) => fillRecipe(recipe("make_folder"), { folder })));
    expect(readdirSync(dir).sort()).toEqual(values.map((v) => v.replace(/[\n\t]/g, "")).sort());
  });

  it("hands the program exactly the arguments shown", () => {
    // The program is swapped for printf so the arguments the shell built can be read back.
    const asPrintf = (command: string) => `${command.replace(/^\S+/, "printf '%s\\0'")} >> args`;
    typeInto(
      values.flatMap((v) =>
        [fillRecipe(recipe("find_by_name"), { name: v }), fillRecipe(recipe("zip_folder"), { file: v })].map(asPrintf),
      ),
    );
    const expected = values
      .map((v) => v.replace(/[\n\t]/g, ""))
      .flatMap((v) => [".", "-iname", `*${v}*`, "-r", `${v}.zip`, v]);
    expect(readFileSync(join(dir, "args"), "utf8").split("\0").slice(0, -1)).toEqual(expected);
  });
});
