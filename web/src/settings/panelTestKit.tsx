// The settings dialog's tests share this: a page in English with a fresh root, and user input.
import { act, useState, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, vi } from "vitest";
import { forgetSharedStoresForTest } from "../backgrounds/listStore";
import { LangProvider } from "../i18n/LangProvider";
import { applyLanguage, resetLanguageForTest } from "../i18n/language";
import { useKeybindings, type Keybindings } from "../workspace/keybindings";
import { SettingsPanel } from "./SettingsPanel";
import { useSettingsState, type SettingsState } from "./useSettings";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
// A file's first render loads the icon set and the tabs; on a loaded two-core machine that takes seconds.
vi.setConfig({ testTimeout: 30_000 });

/** Clears the storage and mounts a new root in English before each test; unmounts it after. */
export function useEnglishRoot() {
  const page = { host: null as unknown as HTMLElement, root: null as unknown as Root };
  beforeEach(async () => {
    localStorage.clear();
    localStorage.setItem("ormavel.language.v1", "en");
    await applyLanguage("en");
    page.host = document.createElement("div");
    document.body.append(page.host);
    page.root = createRoot(page.host);
  });
  afterEach(() => {
    act(() => page.root.unmount());
    page.host.remove();
    resetLanguageForTest();
    forgetSharedStoresForTest();
  });
  return {
    get host() {
      return page.host;
    },
    render: (node: ReactNode) => act(async () => page.root.render(<LangProvider>{node}</LangProvider>)),
    /** A new root on the same element, as after a reload. */
    remount() {
      act(() => page.root.unmount());
      page.root = createRoot(page.host);
    },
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
