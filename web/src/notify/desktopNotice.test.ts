import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { DesktopNotices, type Commands } from "./desktopNotice";
import { pageNotices } from "./pageNotices";

const notice = { title: "Build", subtitle: "done", body: "ok", sound: null, image: null };

/** A core whose permission and notice commands answer as given. */
function core(granted: boolean, shows: boolean): Commands {
  return async (command) => {
    if (command === "builtin.notification.is_permission_granted") return granted;
    if (command === "builtin.notification.request_permission") return granted ? "granted" : "denied";
    if (command === "builtin.notification.notify") {
      if (shows) return null;
      throw new Error("desktop notices are not available");
    }
    throw new Error(`${command} not found`);
  };
}

describe("a plain notice", () => {
  let shown: unknown[];
  let stop: () => void;
  beforeEach(async () => {
    shown = [];
    stop = await pageNotices.listen((payload) => shown.push(payload));
  });
  afterEach(() => stop());

  it.each([
    { when: "a notification server shows it", granted: true, shows: true, cards: 0 },
    { when: "no notification server answers", granted: true, shows: false, cards: 1 },
    { when: "notices are not allowed", granted: false, shows: true, cards: 1 },
  ])("when $when, leaves $cards card in the page", async ({ granted, shows, cards }) => {
    await new DesktopNotices(core(granted, shows)).plain("Cannot export", "Could not save the config file");
    expect(shown).toHaveLength(cards);
    if (cards) expect(shown[0]).toMatchObject({ title: "Cannot export", body: "Could not save the config file" });
  });

  it("leaves a pane's notice to the pane's own card", async () => {
    await new DesktopNotices(core(true, false)).rich(notice);
    expect(shown).toEqual([]);
  });
});
