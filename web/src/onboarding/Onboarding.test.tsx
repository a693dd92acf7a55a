import { act } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { LangProvider } from "../i18n/LangProvider";
import { applyLanguage } from "../i18n/language";
import type { AppPrefs } from "../settings/settingsRecords";
import type { AiSetup } from "./aiSetup";
import { Onboarding } from "./Onboarding";
import { mountPerTest } from "../testing/mountPerTest";

/** Native commands as a stand-in, recording each call; each answers as the test sets it. */
function fakeAi(ollamaAnswers: boolean, saveFails = false) {
  const calls: string[] = [];
  const setup: AiSetup = {
    ollamaPing: async (baseUrl) => {
      calls.push(`ping ${baseUrl}`);
      return ollamaAnswers;
    },
    hasClaudeKey: async () => {
      calls.push("has");
      return true;
    },
    setClaudeKey: async () => {
      calls.push("set");
      if (saveFails) throw "keyring locked";
    },
    openExternal: () => {},
  };
  return { calls, setup };
}

const view = mountPerTest();
let prefs: Pick<AppPrefs, "aiProvider" | "ollamaBaseUrl">;

function render(setup: AiSetup) {
  act(() =>
    view.root.render(
      <LangProvider>
        <Onboarding
          appPrefs={prefs}
          updateAppPrefs={(patch) => void (prefs = { ...prefs, ...patch })}
          onFinish={() => {}}
          onTryAi={() => {}}
          onStartAgentGuide={() => {}}
          keyboardBack={() => {}}
          ai={setup}
        />
      </LangProvider>,
    ),
  );
}
const button = (text: string) => [...view.host.querySelectorAll("button")].find((b) => b.textContent?.includes(text))!;
const click = async (text: string) => {
  await act(async () => button(text).click());
};
const status = () => view.host.querySelector("[data-testid=local-ai-status]")?.textContent;
const card = () => view.host.querySelector("[data-testid=claude-card]")!;

function type(input: HTMLInputElement, text: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setter.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

beforeEach(async () => {
  await applyLanguage("en");
  prefs = { aiProvider: "ollama", ollamaBaseUrl: "http://127.0.0.1:11434" };
});
afterEach(() => {
  localStorage.clear();
});

describe("the first-run wizard", () => {
  it("starts on the first step and checks for a local AI on every entry to the second", async () => {
    const { calls, setup } = fakeAi(false);
    render(setup);
    expect(view.host.querySelector("[data-step]")?.getAttribute("data-step")).toBe("0");
    expect(view.host.textContent).toContain("1 / 3");
    await click("Get started");
    expect(status()).toMatch(/^No local AI found/);
    await click("Back");
    await click("Get started");
    expect(calls.filter((c) => c.startsWith("ping"))).toEqual(["ping http://127.0.0.1:11434", "ping http://127.0.0.1:11434"]);
    await click("Check again");
    expect(calls.filter((c) => c.startsWith("ping"))).toHaveLength(3);
  });

  it.each([
    ["ollama", "ollama"],
    ["claude", "claude"],
    ["proxy", "proxy"],
  ] as const)("a found local AI leaves the provider %s as %s", async (provider, expected) => {
    prefs.aiProvider = provider;
    render(fakeAi(true).setup);
    await click("Get started");
    expect(status()).toBe("✓ Local AI is ready");
    expect(prefs.aiProvider).toBe(expected);
  });

  it("saves a key without showing it again; an empty key clears the mark silently; a failure says why", async () => {
    render(fakeAi(false).setup);
    await click("Get started");
    await click("Advanced: use a Claude API key");
    expect(card().textContent).toContain("✓");
    const field = card().querySelector("input")!;
    expect(field.type).toBe("password");

    type(field, "sk-ant-secret");
    await click("Save");
    expect(field.value).toBe("");
    expect(card().textContent).toContain("API key saved");
    expect(view.host.innerHTML).not.toContain("sk-ant-secret");
    expect(prefs.aiProvider).toBe("claude");

    await click("Save");
    expect(card().querySelector("h2")?.textContent).not.toContain("✓");
    expect(card().textContent).not.toContain("API key saved");

    render(fakeAi(false, true).setup);
    type(card().querySelector("input")!, "sk-ant-other");
    await click("Save");
    expect(card().textContent).toContain("keyring locked");
  });
});
