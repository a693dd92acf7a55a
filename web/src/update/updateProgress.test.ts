import { describe, expect, it } from "vitest";
import { percentOf, stepOf, type DownloadCount } from "./updateProgress";

/** The percentages shown after each event, and how the download ended. */
function run(events: unknown[]): { shown: number[]; end: string } {
  let count: DownloadCount = { total: 0, received: 0 };
  const shown: number[] = [];
  for (const event of events) {
    const step = stepOf(count, event);
    if (step.kind === "count") {
      count = step.count;
      shown.push(percentOf(count));
    } else if (step.kind !== "ignored") return { shown, end: step.kind };
  }
  return { shown, end: "running" };
}

const started = (contentLength: unknown) => ({ event: "started", contentLength });
const chunk = (chunkLength: unknown) => ({ event: "progress", chunkLength });

describe("download progress", () => {
  it.each([
    ["a known length", [started(200), chunk(50), chunk(99), chunk(51), { event: "finished" }], [0, 25, 75, 100], "finished"],
    ["no length: 0 % until ready", [started(0), chunk(50), chunk(5000), { event: "finished" }], [0, 0, 0], "finished"],
    ["more than announced stays at 100", [started(10), chunk(30)], [0, 100], "running"],
    ["a failure", [started(10), chunk(5), { event: "failed", message: "x" }], [0, 50], "failed"],
    [
      "malformed events are ignored",
      [null, "started", started(-1), started(1.5), started("10"), started(100), chunk(-3), chunk("20"), chunk(NaN), { event: "other" }, chunk(20)],
      [0, 20],
      "running",
    ],
  ])("%s", (_name, events, shown, end) => {
    expect(run(events)).toEqual({ shown, end });
  });
});
