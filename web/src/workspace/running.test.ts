import { describe, expect, it } from "vitest";
import { programName, programNames, runningPrograms } from "./running";

describe("the running program's name", () => {
  it.each([
    ["sleep 1000", "sleep"],
    ["/usr/bin/vim notes.txt", "vim"],
    ["'/opt/my tool/run it' -v", "run it"],
    ["'it'\\''s' x", "it's"],
    ["  top", "top"],
    ["/", "/"],
  ])("%j is %j", (command, name) => expect(programName(command)).toBe(name));
});

describe("the programs the panes run", () => {
  const commands = async () =>
    new Map([
      [7, "sleep 1000"],
      [8, "/usr/bin/vim a"],
      [9, "less b"],
    ]);

  it("names the program of each given pane whose session the core lists", async () => {
    const running = await runningPrograms(
      [
        { paneId: 1, ptyId: 8 },
        { paneId: 2, ptyId: 3 },
        { paneId: 3, ptyId: null },
        { paneId: 4, ptyId: 7 },
        { paneId: 5, ptyId: 9 },
      ],
      commands,
    );
    expect([...running]).toEqual([
      [1, "vim"],
      [4, "sleep"],
      [5, "less"],
    ]);
    expect(programNames(new Map([[1, "sleep"], [2, "vim"], [3, "sleep"]]))).toEqual(["sleep", "vim"]);
  });

  it("asks nothing for panes without a session, and finds nothing running when the core cannot answer", async () => {
    let asked = 0;
    const count = async () => {
      asked += 1;
      return commands();
    };
    expect((await runningPrograms([{ paneId: 1, ptyId: null }], count)).size).toBe(0);
    expect(asked).toBe(0);
    expect((await runningPrograms([{ paneId: 1, ptyId: 7 }], () => Promise.reject(new Error("gone")))).size).toBe(0);
  });
});
