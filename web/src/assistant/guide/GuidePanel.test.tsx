import { act } from "react";
import { describe, expect, it } from "vitest";
import { click, useEnglishRoot } from "../../settings/panelTestKit";
import GuidePanel from "./GuidePanel";
import { useGuide, type Guide } from "./useGuide";

const page = useEnglishRoot();

/** The panel over a real guide whose plans come from `plans` in order (a text fails) and whose steps run in pane 1. */
function Harness({ plans, ran, expose }: { plans: unknown[]; ran: string[]; expose(guide: Guide): void }) {
  const guide = useGuide({
    plan: async () => {
      const next = plans.shift();
      if (typeof next === "string") throw next;
      return next;
    },
    activePane: () => 1,
    paneBusy: () => false,
    run: async (_paneId, command) => {
      ran.push(command);
      return "sent";
    },
  });
  expose(guide);
  return guide.active ? <GuidePanel guide={guide} /> : null;
}

async function started(...plans: unknown[]) {
  const ran: string[] = [];
  let guide!: Guide;
  await page.render(<Harness plans={plans} ran={ran} expose={(g) => (guide = g)} />);
  await act(async () => guide.start("goal"));
  return { ran, guide: () => guide };
}

const button = (text: string) => [...page.host.querySelectorAll("button")].find((b) => b.textContent === text);
const text = (selector: string) => page.host.querySelector(selector)?.textContent;
const commandField = () => page.host.querySelector("textarea")!;
const tick = () => page.host.querySelector<HTMLInputElement>(".guide-ack input")!;
const plan = (...commands: string[]) => ({ steps: commands.map((command) => ({ command, explanation: "e" })), message: "m" });

function edit(value: string) {
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!.call(commandField(), value);
    commandField().dispatchEvent(new Event("input", { bubbles: true }));
  });
}

describe("guide panel", () => {
  it("keeps Run of a critical step disabled until ticked, and an edit takes the tick away", async () => {
    const { ran } = await started(plan("find / -maxdepth 0"));
    expect(text(".guide-danger")).toBe("⛔ Dangerous Operation targeting the entire root ( / ). Please review the command.");
    const run = () => button("Run this step")!;
    expect(run().disabled).toBe(true);
    expect(run().title).toBe("Check the box below to run this");
    click(tick());
    expect(run().disabled).toBe(false);
    edit("find / -maxdepth 1");
    expect(tick().checked).toBe(false);
    expect(run().disabled).toBe(true);
    click(run());
    expect(ran).toEqual([]);
    click(tick());
    await act(async () => click(run()));
    expect(ran).toEqual(["find / -maxdepth 1"]);
    // While the result is awaited the step is read-only and cannot be run again.
    expect(button("Run this step")).toBeUndefined();
    expect(text(".guide-step-current .guide-step-status")).toBe("Running…");
  });

  it("asks to fill an unfilled slot before Run", async () => {
    await started(plan("cat {file}"));
    expect(button("Run this step")!.disabled).toBe(true);
    expect(button("Run this step")!.title).toBe("Replace the { } part to enable Run");
    edit("cat notes.txt");
    expect(button("Run this step")!.disabled).toBe(false);
  });

  it("marks a failed step with Let AI fix it and says so when all are finished", async () => {
    const { guide } = await started(plan("true", "false"));
    for (const exitCode of [0, 1]) {
      await act(async () => click(button("Run this step")!));
      act(() => guide().handleCommandDone(1, exitCode, ""));
    }
    expect([...page.host.querySelectorAll(".guide-step-mark")].map((e) => e.textContent)).toEqual(["✓", "✗"]);
    expect(button("Let AI fix it")).toBeDefined();
    expect(text(".guide-foot p")).toBe("Some steps failed. Use “Let AI fix it” to recover.");
    expect(button("Rethink the steps")).toBeDefined();
  });

  it("says an empty plan is already done, and Finish closes the panel", async () => {
    await started({ steps: [], message: "nothing to do" });
    expect(text(".guide-empty")).toBe("This looks like it is already done.");
    expect(text(".guide-message")).toBe("nothing to do");
    click(button("Finish")!);
    expect(page.host.querySelector("[data-testid=guide-panel]")).toBeNull();
  });

  it("shows a planning failure with Rethink the steps, which plans again", async () => {
    await started("AIから空の応答が返りました", plan("ls"));
    expect(text(".guide-error p")).toBe("AIから空の応答が返りました");
    await act(async () => click(button("Rethink the steps")!));
    expect(text(".guide-step-command")).toBe("ls");
  });
});
