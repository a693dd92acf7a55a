import "./direction.css";
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import {
  applyLanguage,
  currentLanguage,
  isRightToLeft,
  L,
  Lf,
  Lpair,
  onLanguageApplied,
  readLanguageChoice,
  storeLanguageChoice,
} from "./language";

interface LangContextValue {
  choice: string;
  lang: string;
  setLang: (choice: string) => void;
}

const LangContext = createContext<LangContextValue | null>(null);
const OUTSIDE_PROVIDER = "LangProvider の外で useL/useLang を呼び出しました";

export function LangProvider({ children }: { children: ReactNode }) {
  const [choice, setChoice] = useState(readLanguageChoice);
  const [lang, setCode] = useState(currentLanguage);

  // Follows every application, the boot's too: it may finish after the workspace is shown.
  useEffect(() => {
    const stop = onLanguageApplied(setCode);
    setCode(currentLanguage());
    return stop;
  }, []);

  const setLang = useCallback((next: string) => {
    setChoice(next);
    storeLanguageChoice(next);
    void applyLanguage(next);
  }, []);

  useEffect(() => {
    document.documentElement.dir = isRightToLeft(lang) ? "rtl" : "ltr";
    document.documentElement.lang = lang;
  }, [lang]);

  const value = useMemo(() => ({ choice, lang, setLang }), [choice, lang, setLang]);
  return <LangContext.Provider value={value}>{children}</LangContext.Provider>;
}

export function useLang(): LangContextValue {
  const value = useContext(LangContext);
  if (!value) throw new Error(OUTSIDE_PROVIDER);
  return value;
}

/** L and Lf bound to the current language; the caller renders again when it changes. */
export function useL(): { L: typeof L; Lf: typeof Lf; Lpair: typeof Lpair; lang: string } {
  const { lang } = useLang();
  return useMemo(() => ({ L, Lf, Lpair, lang }), [lang]);
}
