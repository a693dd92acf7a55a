// The settings dialog's tests share this: a page in English with a fresh root, and user input.
import { act, useState, type ReactNode } from "react";
import { afterEach, beforeEach, vi } from "vitest";
import { forgetSharedStoresForTest } from "../backgrounds/listStore";
import { LangProvider } from "../i18n/LangProvider";
import { applyLanguage, resetLanguageForTest } from "../i18n/language";
import { mountPerTest } from "../testing/mountPerTest";
import { useKeybindings, type Keybindings } from "../workspace/keybindings";
import { SettingsPanel } from "./SettingsPanel";
import { useSettingsState, type SettingsState } from "./useSettings";

// A file's first render loads the icon set and the tabs; on a loaded two-core machine that takes seconds.
vi.setConfig({ testTimeout: 30_000 });

/** Clears the storage and mounts a new root in English before each test; unmounts it after. */
export function useEnglishRoot() {
  beforeEach(async () => {
    localStorage.clear();
    localStorage.setItem("ormavel.language.v1", "en");
    await applyLanguage("en");
  });
  afterEach(() => {
    resetLanguageForTest();
    forgetSharedStoresForTest();
  });
  // Mounted after the language is set, and unmounted before it is reset.
  const mounted = mountPerTest();
  return {
    get host() {
      return mounted.host;
    },
    render: (node: ReactNode) => act(async () => mounted.root.render(<LangProvider>{node}</LangProvider>)),
    remount: () => mounted.remount(),
  };
}

export const click = (el: Element) => act(() => el.dispatchEvent(new MouseEvent("click", { bubbles: true })));

/** Sets a field's value as typing or choosing would, and lets React see the change. */
export function type(input: HTMLInputElement | HTMLSelectElement, value: string) {
  const proto = input instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  act(() => {
    Object.getOwnPropertyDescriptor(proto, "value")!.set!.call(input, value);
    input.dispatchEvent(new Event(input instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
  });
}

/** What the mounted dialog works on, for the tests to read. */
export const panel = {
  state: null as unknown as SettingsState,
  keys: null as unknown as Keybindings,
  setOpen: (_open: boolean) => {},
};

/** The dialog as the workspace mounts it, closed by its own close. */
export function PanelHarness({ focusedProfileId = null }: { focusedProfileId?: string | null }) {
  panel.state = useSettingsState();
  panel.keys = useKeybindings();
  const [open, setOpen] = useState(true);
  panel.setOpen = setOpen;
  return open ? (
    <SettingsPanel state={panel.state} keys={panel.keys} focusedProfileId={focusedProfileId} onClose={() => setOpen(false)} onShowWelcome={() => {}} />
  ) : null;
}
