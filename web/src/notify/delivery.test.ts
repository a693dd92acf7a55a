import { describe, expect, it } from "vitest";
import { deliverNotice, NOTICE_BODY_LENGTH, NOTICE_TITLE_LENGTH, type PaneFacts } from "./delivery";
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

async function deliver(failing: string[], settings: Partial<NotifySettings>, hasFocus = false, pane = PANE, permission = true, summary = "Edit main.ts?") {
  const c = commands(failing, permission);
  const pictured: string[] = [];
  await deliverNotice(3, "ask", summary, pane, {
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

  it("cuts a program's flood of text between characters before any of it leaves the page", async () => {
    const flood = (keep: number) => "x".repeat(keep - 2) + "😀" + "y".repeat(1_000_000);
    const pane = { ...PANE, profileName: flood(NOTICE_TITLE_LENGTH) };
    const everyWay = ["remote_notify", "toast_push", "notify_rich"];
    const c = await deliver(everyWay, { placement: "top-right" }, false, pane, true, flood(NOTICE_BODY_LENGTH));
    const title = "x".repeat(NOTICE_TITLE_LENGTH - 2) + "…";
    const body = "x".repeat(NOTICE_BODY_LENGTH - 2) + "…";
    const args = Object.fromEntries(c.calls);
    expect(args.remote_notify).toMatchObject({ title, body });
    expect(args.toast_push?.notice).toMatchObject({ title, subtitle: "api · Waiting for your input", body });
    expect(args.notify_rich).toMatchObject({ title, body });
    expect(args["builtin.notification.notify"]).toEqual({ title: `${title}：api · Waiting for your input`, body, sound: "Ormavel Call" });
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
