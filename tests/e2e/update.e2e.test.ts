// The update notice against a local update server: a newer package signed with a key made here
// with minisign, served on 127.0.0.1, installed into a temporary prefix, and restarted into.
import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { useHarness } from "./harness";
import { screenshot } from "./workspacePage";

const harness = useHarness();
const NEW_PROGRAM = '#!/bin/sh\necho "new program $*" > "$ORMAVEL_TEST_MARK"\n';

/** A tiny installed tree, its tar and the tar's signature naming the version. */
function signedPackage(dir: string, version: string): { tar: Buffer; signature: string; pubkey: string } {
  const tree = path.join(dir, "tree");
  mkdirSync(path.join(tree, "bin"), { recursive: true });
  writeFileSync(path.join(tree, "bin/ormavel"), NEW_PROGRAM);
  chmodSync(path.join(tree, "bin/ormavel"), 0o755);
  const run = (program: string, args: string[]) => execFileSync(program, args, { cwd: dir, stdio: "pipe" });
  run("minisign", ["-G", "-W", "-p", "key.pub", "-s", "key.sec"]);
  run("tar", ["-C", tree, "-cf", "package.tar", "."]);
  run("minisign", ["-S", "-s", "key.sec", "-m", "package.tar", "-x", "package.minisig", "-t", `version:${version}`]);
  return {
    tar: readFileSync(path.join(dir, "package.tar")),
    signature: readFileSync(path.join(dir, "package.minisig"), "utf8"),
    pubkey: readFileSync(path.join(dir, "key.pub")).toString("base64"),
  };
}

/** Serves the manifest and the package; the package's second half waits for release() when held. */
async function updateServer(version: string, tar: Buffer, signature: string) {
  let manifestRequests = 0;
  let hold = true;
  let release = () => {};
  const server: Server = createServer((request, response) => {
    if (request.url === "/latest.json") {
      manifestRequests += 1;
      const { port } = server.address() as AddressInfo;
      const url = `http://127.0.0.1:${port}/package.tar`;
      response.end(JSON.stringify({ version, notes: "", platforms: { "linux-x86_64": { url, size: tar.length, signature } } }));
    } else if (request.url === "/package.tar") {
      response.writeHead(200, { "Content-Length": tar.length });
      const half = Math.floor(tar.length / 2);
      response.write(tar.subarray(0, half));
      const rest = () => response.end(tar.subarray(half));
      if (hold) release = rest;
      else rest();
    } else response.writeHead(404).end();
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    endpoint: `http://127.0.0.1:${(server.address() as AddressInfo).port}/latest.json`,
    manifestRequests: () => manifestRequests,
    release: () => {
      hold = false;
      release();
    },
    close: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}

const noticeText = (page: Page) =>
  page.evaluate(() => document.querySelector("[data-testid=update-notice]")?.textContent ?? null);
const press = (page: Page, name: string) => page.getByRole("button", { name, exact: true }).click();

let cleanup: (() => Promise<void>)[] = [];
afterEach(async () => {
  for (const step of cleanup.reverse()) await step();
  cleanup = [];
});

describe("the update notice", () => {
  it("offers a newer version in the main window only, shows the download, hides on Later, and restarts into the installed program", async () => {
    const dir = mkdtempSync(path.join(tmpdir(), "ormavel-update-e2e-"));
    const { tar, signature, pubkey } = signedPackage(dir, "9.0.0");
    const server = await updateServer("9.0.0", tar, signature);
    cleanup.push(server.close, async () => rmSync(dir, { recursive: true, force: true }));
    const prefix = path.join(dir, "prefix");
    mkdirSync(path.join(prefix, "bin"), { recursive: true });
    writeFileSync(path.join(prefix, "bin/ormavel"), "#!/bin/sh\nexit 3\n");
    const mark = path.join(dir, "mark");

    const app = await harness.start({
      env: {
        ORMAVEL_UPDATE_ENDPOINT: server.endpoint,
        ORMAVEL_UPDATE_PUBKEY: pubkey,
        ORMAVEL_UPDATE_PREFIX: prefix,
        ORMAVEL_TEST_MARK: mark,
      },
    });
    const page = await harness.open(app);
    await expect.poll(() => noticeText(page)).toContain("Version 9.0.0 is available");
    await screenshot(page, "update-available.png");

    // Another window starts its workspace without asking the server.
    const other = await harness.open(app, "w2");
    await other.locator("[data-testid=workspace]").waitFor();
    await other.evaluate(() => window.__ORMAVEL_BRIDGE__.appVersion());
    expect(server.manifestRequests()).toBe(1);
    expect(await noticeText(other)).toBeNull();

    await press(page, "Update now");
    await expect.poll(() => noticeText(page)).toBe("Downloading… 50%");
    await screenshot(page, "update-downloading.png");
    server.release();
    await expect.poll(() => noticeText(page)).toContain("The update is ready.");
    await screenshot(page, "update-ready.png");
    expect(readFileSync(path.join(prefix, "bin/ormavel"), "utf8")).toBe(NEW_PROGRAM);
    await press(page, "Later");
    await expect.poll(() => noticeText(page)).toBeNull();

    // The next start of the page offers it again; this time the restart starts what was installed.
    await page.reload();
    await expect.poll(() => noticeText(page)).toContain("Version 9.0.0 is available");
    await press(page, "Update now");
    await expect.poll(() => noticeText(page)).toContain("The update is ready.");
    await press(page, "Restart now");
    await expect.poll(() => existsSync(mark) && readFileSync(mark, "utf8")).toBe("new program --serve=0\n");
    expect(await app.waitForExit()).toBe(0);
  });
});
