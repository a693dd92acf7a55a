import { describe, expect, it } from "vitest";
import { deliverNotice, type PaneFacts } from "./delivery";
import { DesktopNotices } from "./desktopNotice";
import { DEFAULT_NOTIFY_SETTINGS, type NotifySettings } from "./notifySettings";

const en = (_: string, english: string) => english;
const PANE: PaneFacts = { noticeName: "api", profileName: "Claude", icon: "🤖", ptyId: 7 };

/** Commands answered from a table: a listed command fails, any other succeeds; every call is recorded. */
function commands(failing: readonly string[], permission = true) {
  const calls: [string, Record<string, unknown> | undefined][] = [];
  const run = async (command: string, args?: Record<string, unknown>) => {
    calls.push([command, args]);
    if (failing.includes(command)) throw new Error("no such command");
    return command === "builtin.notification.is_permission_granted" ? permission : null;
  };
  return { run, calls, names: () => calls.map(([name]) => name).filter((name) => !name.includes("permission")) };
}

async function deliver(failing: string[], settings: Partial<NotifySettings>, hasFocus = false, pane = PANE, permission = true) {
  const c = commands(failing, permission);
  const pictured: string[] = [];
  await deliverNotice(3, "ask", "Edit main.ts?", pane, {
    commands: c.run,
    desktop: new DesktopNotices(c.run),
    hasFocus,
    settings: { ...DEFAULT_NOTIFY_SETTINGS, ...settings },
    L: en,
    iconPath: async (icon) => {
      pictured.push(icon);
      return icon ? `/notify-icons/${icon}.png` : null;
    },
  });
  return { ...c, pictured };
}

describe("delivery routes", () => {
  it.each([
    ["away, system: phone then rich", [], { placement: "system" }, false, ["remote_notify", "notify_rich"]],
    ["focused: no phone", [], { placement: "system" }, true, ["notify_rich"]],
    ["corner: the toast alone", [], { placement: "top-right" }, true, ["toast_push"]],
    ["no phone yet: still the toast", ["remote_notify"], { placement: "bottom-left" }, false, ["remote_notify", "toast_push"]],
    ["toast fails: rich", ["toast_push"], { placement: "top-right" }, true, ["toast_push", "notify_rich"]],
    [
      "every native way fails: plain",
      ["remote_notify", "toast_push", "notify_rich"],
      { placement: "top-left" },
      false,
      ["remote_notify", "toast_push", "notify_rich", "builtin.notification.notify"],
    ],
  ] as const)("%s", async (_, failing, settings, focus, route) => {
    const c = await deliver([...failing], settings, focus);
    expect(c.names()).toEqual(route);
  });

  it("sends the texts and the sound each way expects", async () => {
    const c = await deliver(["notify_rich"], { placement: "top-right" }, false);
    const args = Object.fromEntries(c.calls);
    expect(args.remote_notify).toEqual({ id: 7, kind: "ask", title: "Claude", body: "Edit main.ts?" });
    const notice = { title: "Claude", subtitle: "api · Waiting for your input", body: "Edit main.ts?", sound: "Ormavel Call" };
    expect(args.toast_push).toEqual({ placement: "top-right", notice: { paneId: 3, kind: "ask", icon: "🤖", ...notice } });
    expect(args["builtin.notification.notify"]).toBeUndefined();
  });

  it("falls back to a plain title：subtitle notice; without a profile the status is the subtitle", async () => {
    const c = await deliver(["notify_rich"], { sound: false }, true, { ...PANE, profileName: " ", ptyId: null });
    expect(Object.fromEntries(c.calls)["builtin.notification.notify"]).toEqual({
      title: "api：Waiting for your input",
      body: "Edit main.ts?",
    });
  });

  it("gives the rich notice the picture of the profile's icon, or none", async () => {
    const rich = async (icon: string) => Object.fromEntries((await deliver([], {}, true, { ...PANE, icon })).calls).notify_rich?.image;
    expect(await rich("🤖")).toBe("/notify-icons/🤖.png");
    expect(await rich("")).toBeNull();
  });

  it("posts no desktop notice without permission, and makes no picture for it, but still the toast", async () => {
    const c = await deliver([], { placement: "system" }, true, PANE, false);
    expect(c.names()).toEqual([]);
    expect(c.pictured).toEqual([]);
    const corner = await deliver([], { placement: "top-right" }, true, PANE, false);
    expect(corner.names()).toEqual(["toast_push"]);
  });
});
