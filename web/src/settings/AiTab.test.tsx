import { act, useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { AiTab } from "./AiTab";
import { click, type, useEnglishRoot } from "./panelTestKit";
import { DEFAULT_APP_PREFS, type AppPrefs } from "./settingsRecords";

const page = useEnglishRoot();

/** The tab over preferences it keeps itself, as the settings state would. */
function Harness({ start, keys, seen }: { start: Partial<AppPrefs>; keys: Parameters<typeof AiTab>[0]["keys"]; seen: Partial<AppPrefs>[] }) {
  const [prefs, setPrefs] = useState<AppPrefs>({ ...DEFAULT_APP_PREFS, ...start });
  return (
    <AiTab
      prefs={prefs}
      keys={keys}
      onShowWelcome={() => {}}
      update={(change) => {
        seen.push(change);
        setPrefs((p) => ({ ...p, ...change }));
      }}
    />
  );
}

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));
const field = (label: string) => page.host.querySelector<HTMLInputElement & HTMLSelectElement>(`[aria-label="${label}"]`);
const rowLabels = () => [...page.host.querySelectorAll(".settings-row-label")].map((e) => e.textContent);
const button = (text: string) => [...page.host.querySelectorAll("button")].find((b) => b.textContent === text)!;

async function mount(start: Partial<AppPrefs>, keys = { hasClaudeKey: vi.fn(async () => false), setClaudeKey: vi.fn(async () => {}) }) {
  const seen: Partial<AppPrefs>[] = [];
  await page.render(<Harness start={start} keys={keys} seen={seen} />);
  await settle();
  return { seen, keys };
}

describe("AI tab", () => {
  it.each([
    ["proxy", ["Backend", "Recognition accuracy", "Show the welcome guide again"]],
    ["ollama", ["Backend", "Ollama model", "Ollama URL", "Recognition accuracy", "Show the welcome guide again"]],
    ["claude", ["Backend", "Claude model", "API key", "Recognition accuracy", "Show the welcome guide again"]],
  ] as const)("shows only the rows of the %s provider", async (aiProvider, rows) => {
    await mount({ aiProvider });
    expect(rowLabels()).toEqual(rows);
  });

  it("writes each choice, and every keystroke of the Ollama address", async () => {
    const { seen } = await mount({ aiProvider: "ollama" });
    type(field("Ollama URL")!, "http://127.0.0.1:9");
    type(field("Ollama model")!, "llama3.1:8b");
    type(field("Recognition accuracy")!, "accurate");
    type(field("Backend")!, "claude");
    type(field("Claude model")!, "claude-opus-4-8");
    expect(seen).toEqual([
      { ollamaBaseUrl: "http://127.0.0.1:9" },
      { ollamaModel: "llama3.1:8b" },
      { voiceModel: "accurate" },
      { aiProvider: "claude" },
      { claudeModel: "claude-opus-4-8" },
    ]);
  });

  it("offers a stored Ollama model outside the list first, selected", async () => {
    await mount({ aiProvider: "ollama", ollamaModel: "mistral:7b" });
    const select = field("Ollama model")!;
    expect([...select.options].map((o) => o.value)).toEqual([
      "mistral:7b", "qwen2.5-coder:7b", "qwen3-coder:30b", "qwen2.5-coder:14b", "qwen2.5:14b", "gemma3:12b", "llama3.1:8b",
    ]);
    expect(select.value).toBe("mistral:7b");
  });

  it.each([
    ["a key", "  TESTKEY-new  ", async () => {}, "Saved", "API key (saved)", ""],
    ["an empty field", "", async () => {}, "Key cleared", "API key", ""],
    ["a refused key", "TESTKEY-x", async () => Promise.reject("キー保存失敗: locked"), "キー保存失敗: locked", "API key", "TESTKEY-x"],
    ["a failure without text", "TESTKEY-x", async () => Promise.reject(42), "Failed to save", "API key", "TESTKEY-x"],
  ])("saving %s", async (_name, typed, answer, note, label, left) => {
    const setClaudeKey = vi.fn(answer);
    await mount({ aiProvider: "claude" }, { hasClaudeKey: vi.fn(async () => false), setClaudeKey });
    const input = field("API key")!;
    type(input, typed);
    click(button("Save"));
    await settle();
    expect(setClaudeKey).toHaveBeenCalledWith(typed);
    expect(page.host.querySelector(".settings-ai-note")?.textContent).toBe(note);
    expect(rowLabels()).toContain(label);
    expect(input.value).toBe(left);
    // Nothing the page shows or stores holds the key.
    expect(page.host.innerHTML + JSON.stringify({ ...localStorage })).not.toContain("TESTKEY");
  });

  it("marks a saved key and asks only for a change; a failing question counts as none", async () => {
    await mount({ aiProvider: "claude" }, { hasClaudeKey: vi.fn(async () => true), setClaudeKey: vi.fn(async () => {}) });
    expect(rowLabels()).toContain("API key (saved)");
    expect(field("API key")!.placeholder).toBe("•••••• (enter only to change)");
    await mount({ aiProvider: "claude" }, { hasClaudeKey: vi.fn(async () => Promise.reject("no keyring")), setClaudeKey: vi.fn(async () => {}) });
    expect(rowLabels()).toContain("API key");
  });
});
