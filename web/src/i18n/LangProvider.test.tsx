import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { LangProvider, useL, useLang } from "./LangProvider";
import { applyLanguage, LANGUAGE_STORAGE_KEY, resetLanguageForTest, setTableLoadersForTest } from "./language";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

afterEach(() => {
  resetLanguageForTest();
  localStorage.clear();
});

let setLang: (choice: string) => void = () => {};

function Probe() {
  const lang = useLang();
  const { L } = useL();
  setLang = lang.setLang;
  return <span>{L("閉じる", "Close")}</span>;
}

describe("LangProvider", () => {
  it("stores the choice, re-renders texts and sets the direction", async () => {
    setTableLoadersForTest({ ar: async () => ({ default: { Close: "إغلاق" } }) });
    const host = document.createElement("div");
    const root = createRoot(host);
    await act(async () => root.render(<LangProvider><Probe /></LangProvider>));
    expect(host.textContent).toBe("閉じる");

    await act(async () => setLang("ar"));
    expect(localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe("ar");
    expect(document.documentElement.dir).toBe("rtl");
    expect(document.documentElement.lang).toBe("ar");
    expect(host.textContent).toBe("إغلاق");

    await act(async () => setLang("en"));
    expect(document.documentElement.dir).toBe("ltr");
    expect(host.textContent).toBe("Close");
    act(() => root.unmount());
  });

  it("ends on the last of two quick choices even when the first one's table arrives later", async () => {
    let deliverGerman: (table: { default: Record<string, string> }) => void = () => {};
    setTableLoadersForTest({
      de: () => new Promise((resolve) => (deliverGerman = resolve)),
      fr: async () => ({ default: { Close: "Fermer" } }),
    });
    const host = document.createElement("div");
    const root = createRoot(host);
    await act(async () => root.render(<LangProvider><Probe /></LangProvider>));

    await act(async () => {
      setLang("de");
      setLang("fr");
    });
    await act(async () => deliverGerman({ default: { Close: "Schließen" } }));
    expect(host.textContent).toBe("Fermer");
    expect(document.documentElement.lang).toBe("fr");
    expect(localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe("fr");
    act(() => root.unmount());
  });

  it("follows a language applied after it is shown, as when the boot outlasts its time limit", async () => {
    let deliverArabic: (table: { default: Record<string, string> }) => void = () => {};
    setTableLoadersForTest({ ar: () => new Promise((resolve) => (deliverArabic = resolve)) });
    const booting = applyLanguage("ar");
    const host = document.createElement("div");
    const root = createRoot(host);
    await act(async () => root.render(<LangProvider><Probe /></LangProvider>));
    expect(host.textContent).toBe("閉じる");
    expect(document.documentElement.lang).toBe("ja");

    await act(async () => {
      deliverArabic({ default: { Close: "إغلاق" } });
      await booting;
    });
    expect(host.textContent).toBe("إغلاق");
    expect(document.documentElement.dir).toBe("rtl");
    expect(document.documentElement.lang).toBe("ar");
    act(() => root.unmount());
  });

  it("refuses to be used outside the provider", () => {
    const root = createRoot(document.createElement("div"));
    expect(() => act(() => root.render(<Probe />))).toThrow("LangProvider の外で useL/useLang を呼び出しました");
  });
});
