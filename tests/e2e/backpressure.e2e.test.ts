import type { Duplex } from "node:stream";
import { describe, expect, it } from "vitest";
import { useHarness } from "./harness";
import { clientTextFrame, request, upgrade } from "./rawHttp";

const harness = useHarness();

function drained(socket: Duplex): Promise<void> {
  return new Promise((resolve) => {
    const done = () => {
      socket.off("drain", done).off("close", done);
      resolve();
    };
    socket.on("drain", done).on("close", done);
  });
}

describe("a page that stops reading its bridge", () => {
  it("is dropped once its queue passes the limit, and the program carries on", async () => {
    const app = await harness.start();
    const opened = await upgrade(app, `/bridge?token=${app.token}`, app.origin, true);
    expect(opened.upgraded).toBe(true);
    const socket = opened.socket!;
    socket.on("error", () => {});
    socket.pause(); // read nothing from now on

    // The clipboard text comes back whole with every read: a few small calls queue well past 64 MiB.
    const send = async (frame: object) => {
      if (!socket.write(clientTextFrame(JSON.stringify(frame)))) await drained(socket);
    };
    await send({ id: 1, cmd: "builtin.clipboard.write_text", args: { text: "x".repeat(8 << 20) } });
    for (let id = 2; id <= 12 && !socket.destroyed; id++) await send({ id, cmd: "builtin.clipboard.read_text" });
    await expect.poll(() => app.stderr, { timeout: 30_000 }).toContain("a page stopped reading its bridge");
    socket.destroy();

    expect((await request(app, `/?token=${app.token}`)).status).toBe(200);
  });
});
