// The recipes that name programs of the system, run for real on this Debian machine.
import { spawnSync } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { isIP } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installCommandOf } from "./recipes";
import { fillRecipe } from "./recipeFill";
import { RECIPES, type Recipe } from "./recipeTable";

const recipe = (id: string): Recipe => RECIPES.find((r) => r.id === id)!;

let dir = "";
let home = "";
beforeEach(() => {
  home = mkdtempSync(join(tmpdir(), "ormavel-recipes-"));
  dir = join(home, "work");
  mkdirSync(dir);
});
afterEach(() => rmSync(home, { recursive: true, force: true }));

/** Runs a command as the pane's bash would, in the work folder with a home of its own. */
function run(command: string, env: Record<string, string> = {}) {
  const result = spawnSync("bash", ["--norc", "--noprofile", "-c", command], {
    cwd: dir,
    env: { ...process.env, HOME: home, ...env },
    encoding: "utf8",
  });
  expect(result.status, `${command}\n${result.stderr}`).toBe(0);
  return result.stdout;
}

const quoted = (text: string) => `'${text.replace(/'/g, "'\\''")}'`;
const fill = (id: string, values: Record<string, string> = {}) => fillRecipe(recipe(id), values);
/** Width, height, format and quality as ImageMagick reads the file. */
const imageOf = (file: string) => run(`identify -format '%w %h %m %Q' ${quoted(`./${file}`)}`);

describe("image recipes with ImageMagick", { timeout: 60_000 }, () => {
  // Names a user may give: a space, a quote, a leading dash, something a coder prefix would take.
  const names = ["photo one.png", "it's.png", "-dash.png", "ephemeral:keep.png"];
  const picture = (name: string) => run(`convert -size 200x100 xc:red ${quoted(`PNG:./${name}`)}`);

  it.each(names)("resizes %j in place to the width given", (name) => {
    picture(name);
    run(fill("image_resize_width", { file: name, width: "80px" }));
    expect(imageOf(name)).toMatch(/^80 40 PNG /);
  });

  it.each(names)("converts %j to JPG and back to PNG beside it", (name) => {
    picture(name);
    run(fill("image_to_jpg", { file: name }));
    expect(imageOf(`${name}.jpg`)).toMatch(/^200 100 JPEG /);
    run(fill("image_to_png", { file: `${name}.jpg` }));
    expect(imageOf(`${name}.jpg.png`)).toMatch(/^200 100 PNG /);
    expect(existsSync(join(dir, name))).toBe(true);
  });

  it.each(names)("writes a smaller JPG of %j at quality 60", (name) => {
    picture(name);
    run(fill("image_compress", { file: name }));
    expect(imageOf(`small_${name}.jpg`)).toBe("200 100 JPEG 60");
  });

  it.each(names)("shows the size and format of %j", (name) => {
    picture(name);
    expect(run(fill("image_info", { file: name }))).toContain("PNG 200x100");
  });
});

describe("file and network recipes", { timeout: 60_000 }, () => {
  it.each(["old notes.txt", "-f.txt", "$HOME.txt"])("moves %j to the user's trash", (name) => {
    writeFileSync(join(dir, name), "kept");
    run(fill("trash_file", { file: name }));
    expect(existsSync(join(dir, name))).toBe(false);
    expect(readFileSync(join(home, ".local/share/Trash/files", name), "utf8")).toBe("kept");
  });

  it("opens the folder in the default file manager", () => {
    // A file manager of our own as the desktop's default for folders records what it was asked to open.
    const data = join(home, "data");
    mkdirSync(join(data, "applications"), { recursive: true });
    const manager = join(home, "manager");
    writeFileSync(manager, `#!/bin/sh\ncd "$1" && pwd > '${home}/opened'\n`);
    chmodSync(manager, 0o755);
    writeFileSync(
      join(data, "applications/files.desktop"),
      `[Desktop Entry]\nType=Application\nName=Files\nExec=${manager} %u\nMimeType=inode/directory;\n`,
    );
    writeFileSync(join(data, "applications/mimeapps.list"), "[Default Applications]\ninode/directory=files.desktop\n");
    run(fill("open_finder"), { XDG_DATA_HOME: data, XDG_CONFIG_HOME: join(home, "config"), XDG_CURRENT_DESKTOP: "", DISPLAY: ":0" });
    expect(readFileSync(join(home, "opened"), "utf8")).toBe(`${dir}\n`);
  });

  it("shows this machine's addresses", () => {
    const addresses = run(fill("my_ip")).trim().split(/\s+/);
    expect(addresses.length).toBeGreaterThan(0);
    for (const address of addresses) expect(isIP(address), address).not.toBe(0);
  });
});

describe("install commands", () => {
  // Each program a recipe checks for, with the package its install command names.
  const programs = new Map<string, string>();
  for (const r of RECIPES) {
    const install = r.requires === undefined ? undefined : installCommandOf(r);
    if (install?.startsWith("sudo apt install ")) programs.set(r.requires!, install.slice("sudo apt install ".length));
  }

  it.each([...programs])("%s comes with the Debian package %s", { timeout: 60_000 }, (program, debianPackage) => {
    const installed = ["/usr/bin", "/usr/sbin"].map((d) => `${d}/${program}`).find((p) => existsSync(p));
    if (installed) {
      // Packages list a program under /bin or /usr/bin, or behind an alternatives link; the owner
      // may be the package itself or one it pulls in (imagemagick → imagemagick-6.q16).
      const paths = [installed, installed.replace(/^\/usr/, ""), `$(readlink -f ${quoted(installed)})`];
      const owner = run(`for p in ${paths.map((p) => `"${p}"`).join(" ")}; do dpkg-query -S "$p" 2>/dev/null && break; done`)
        .split(/[:,]/)[0];
      const dependencies = [...run(`apt-cache depends ${quoted(debianPackage)}`).matchAll(/Depends: (\S+)/g)];
      expect([debianPackage, ...dependencies.map((m) => m[1])]).toContain(owner);
    } else {
      expect(run(`apt-cache show ${quoted(debianPackage)}`)).toContain(`Package: ${debianPackage}`);
    }
  });
});
