import { execFile } from "node:child_process";
import { mkdtemp, open, readdir, readFile, readlink, rename, rm, stat } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { daemonPid, programPath, repoRoot, useHarness } from "./harness";
import { startKeepingTerminals, screenshot, typeInFocused, waitForScreen } from "./workspacePage";

const run = promisify(execFile);
const harness = useHarness();
const ICON_SIZES = [16, 24, 32, 48, 64, 128, 256, 512];

/** Every file and folder under root, as paths relative to it. */
async function listAll(root: string): Promise<string[]> {
  const entries = await readdir(root, { recursive: true });
  return entries.map(String).sort();
}

/** Width and height from a PNG file's header. */
async function pngSize(file: string): Promise<[number, number]> {
  const handle = await open(file);
  try {
    const header = Buffer.alloc(24);
    await handle.read(header, 0, 24, 0);
    expect(header.subarray(1, 4).toString()).toBe("PNG");
    return [header.readUInt32BE(16), header.readUInt32BE(20)];
  } finally {
    await handle.close();
  }
}

// Installed from the build under test into a temporary prefix, then moved to another folder, so
// nothing can be found at the place it was installed to.
describe("installed copy", () => {
  let top = "";
  let installedAt = "";
  let prefix = "";

  beforeAll(async () => {
    top = await mkdtemp(path.join(tmpdir(), "ormavel-install-"));
    installedAt = path.join(top, "installed");
    prefix = path.join(top, "moved");
    const build = path.resolve(path.dirname(programPath()), "../..");
    await run("cmake", ["--install", build, "--prefix", installedAt]);
    await rename(installedAt, prefix);
  }, 120_000);

  afterAll(async () => {
    if (top) await rm(top, { recursive: true, force: true });
  });

  it("holds the programs, the page, the sounds, the desktop entry and the icons, none writable by others", async () => {
    const files = await listAll(prefix);
    expect(files.filter((f) => f.startsWith("bin/"))).toEqual(["bin/ormavel", "bin/ormavel-model-check", "bin/ormaveld"]);
    expect(files).toContain("share/ormavel/web/index.html");
    expect(files.filter((f) => f.startsWith("share/ormavel/sounds/") && f.endsWith(".wav"))).toHaveLength(4);
    for (const file of files) {
      const mode = (await stat(path.join(prefix, file))).mode;
      expect(mode & 0o022, `${file} is writable by others`).toBe(0);
    }
    // No path into the source tree is compiled into the program.
    expect((await readFile(path.join(prefix, "bin/ormavel"))).includes(path.join(repoRoot, "web/dist"))).toBe(false);

    const entry = path.join(prefix, "share/applications/com.ormavel.mac.desktop");
    const { stdout, stderr } = await run("desktop-file-validate", [entry]);
    expect(stdout + stderr).toBe("");
    const text = await readFile(entry, "utf8");
    expect(text).toContain(`Exec="${installedAt}/bin/ormavel"\n`);
    expect(text).toContain("Icon=com.ormavel.mac\n");
    expect(text).toContain("Categories=System;TerminalEmulator;\n");
    // The class of the program's windows (WM_CLASS "ormavel", "ormavel"; the desktop test reads it).
    expect(text).toContain("StartupWMClass=ormavel\n");

    for (const name of ["com.ormavel.mac", "com.ormavel.mac-phoenix"]) {
      for (const size of ICON_SIZES)
        expect(await pngSize(path.join(prefix, `share/icons/hicolor/${size}x${size}/apps/${name}.png`))).toEqual([size, size]);
      expect(files).toContain(`share/icons/hicolor/scalable/apps/${name}.svg`);
    }
  });

  it("serves its own page and keeps terminals in its own ormaveld", async () => {
    const { folders, app, page } = await startKeepingTerminals(harness, {
      env: { ORMAVEL_ASSETS: "" },
      program: path.join(prefix, "bin/ormavel"),
    });
    await typeInFocused(page, "echo installed-$((6*7))");
    await waitForScreen(page, undefined, /^installed-42$/m);
    await screenshot(page, "installed-copy.png");
    const daemon = await daemonPid(folders);
    expect(daemon).toEqual(expect.any(Number));
    expect(await readlink(`/proc/${daemon}/exe`)).toBe(path.join(prefix, "bin/ormaveld"));
    expect(app.stderr).not.toContain("常駐にできないので");
  });
});
