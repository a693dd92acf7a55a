import { describe, expect, it } from "vitest";
import type { PaneLink } from "../../claude/sessionLinks";
import { useEnglishRoot } from "../../settings/panelTestKit";
import { Switcher } from "./Switcher";
import type { TerminalEntry } from "./terminalEntries";
import { useSwitcher } from "./useSwitcher";

const page = useEnglishRoot();

const entry = (paneId: number, link: PaneLink): TerminalEntry => ({
  tabId: 1,
  paneId,
  tabLabel: "zsh",
  tabIcon: "",
  paneTitle: "claude",
  icon: "",
  profileName: "",
  profileId: "",
  activity: "idle",
  ...link,
  look: { color: "#000000", image: "", dim: 0 },
  rect: { x: 0, y: 0, w: 1, h: 1 },
});

function ListOf({ entries }: { entries: TerminalEntry[] }) {
  const switcher = useSwitcher({ entries, current: 0, choose: () => {}, holdKey: null, layout: "list" });
  return <Switcher switcher={switcher} entries={entries} layout="list" holdKey={null} swapPanes={() => {}} />;
}

describe("the switcher's list", () => {
  it("tells under each linked session who asked it and how many it instructs", async () => {
    const rows: [PaneLink, string[]][] = [
      [{ sessionName: "w1", linkParent: "lead", linkChildren: 0 }, ["asked by lead"]],
      [{ sessionName: "lead", linkParent: "", linkChildren: 2 }, ["instructing 2"]],
      [{ sessionName: "mid", linkParent: "lead", linkChildren: 1 }, ["asked by lead", "instructing 1"]],
      [{ sessionName: "solo", linkParent: "", linkChildren: 0 }, []],
      [{ sessionName: "", linkParent: "", linkChildren: 0 }, []],
    ];
    await page.render(<ListOf entries={rows.map(([link], i) => entry(i + 1, link))} />);
    const shown = [...page.host.querySelectorAll(".switcher-row")].map((row) =>
      [...row.querySelectorAll(".switcher-links > span")].map((span) => span.textContent),
    );
    expect(shown).toEqual(rows.map(([, lines]) => lines));
  });
});
