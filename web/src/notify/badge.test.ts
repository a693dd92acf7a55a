import { expect, it } from "vitest";
import { badgeSender } from "./badge";

it("sends the first count and then only changes, a failure sent once", async () => {
  const sent: unknown[] = [];
  const send = badgeSender(async (_, args) => {
    sent.push(args?.count);
    throw new Error("no badge here");
  });
  for (const kinds of [[], [], ["ask"], ["ask"], ["ask", "done"], []]) send(new Map(kinds.map((kind, i) => [i, kind])));
  expect(sent).toEqual([0, 1, 2, 0]);
});
