import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { defaultBindings } from "./keybindings";
import { menuAccelerators } from "./menuKeys";

/** The desktop window's menu shows its own copy of the default keys until the page sends its keys. */
function nativeDefaults(): Record<string, string> {
  const source = readFileSync(join(__dirname, "../../../src/host/app_menu.cpp"), "utf8");
  const table = /default_accelerators\(\) \{[\s\S]*?= \{([\s\S]*?)\n {2}\};/.exec(source)?.[1] ?? "";
  const pairs = [...table.matchAll(/\{"([a-z_]+)", "((?:[^"\\]|\\.)*)"\}/g)];
  return Object.fromEntries(pairs.map(([, id, accel]) => [id, accel.replace(/\\(.)/g, "$1")]));
}

describe("the menu's accelerators", () => {
  it("start in the native menu as the page's default keys of the desktop window", () => {
    expect(nativeDefaults()).toEqual(menuAccelerators(defaultBindings(false), null));
  });
});
