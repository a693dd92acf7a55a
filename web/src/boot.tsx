import type { ComponentType, ReactNode } from "react";
import { applyLanguage, readLanguageChoice } from "./i18n/language";
import { LangProvider } from "./i18n/LangProvider";
import { inDesktopWindow } from "./bridge";
import { blockFileNavigation, takeWindowFileDrops } from "./terminal/fileDrop";

/** What booting needs from the outside world; tests give their own. */
export interface BootDeps {
  windowLabel: () => string;
  loadToastPage: () => Promise<ComponentType>;
  loadWorkspace: () => Promise<ComponentType>;
  applyStoredLanguage: () => Promise<unknown>;
  /** Start-up repairs of stored backgrounds: the synchronous path rewrite, then the move of inline pictures. */
  moveBgPaths: () => number;
  migrateBackgroundStorage: () => Promise<unknown>;
  /** The user's home folder, which folder texts show as "~". */
  learnHomeFolder: () => Promise<unknown>;
  render: (node: ReactNode) => void;
  languageTimeoutMs: number;
}

/** Decides by the window's label what the window shows, then renders it once. */
export async function boot(deps: BootDeps): Promise<"toast" | "workspace"> {
  let label = "";
  try {
    label = deps.windowLabel();
  } catch {
    // an unreadable label counts as a workspace window
  }

  if (label === "toast") {
    const [, ToastPage] = await Promise.all([deps.applyStoredLanguage(), deps.loadToastPage()]);
    deps.render(<ToastPage />);
    return "toast";
  }

  const Workspace = await deps.loadWorkspace();
  blockFileNavigation();
  if (inDesktopWindow()) void takeWindowFileDrops();
  deps.moveBgPaths();
  // The workspace shows after the language, the stored pictures and the home folder are ready, or
  // after the time limit, whichever comes first.
  const ready = Promise.allSettled([deps.applyStoredLanguage(), deps.migrateBackgroundStorage(), deps.learnHomeFolder()]);
  await Promise.race([ready, new Promise((resolve) => setTimeout(resolve, deps.languageTimeoutMs))]);
  deps.render(
    <LangProvider>
      <Workspace />
    </LangProvider>,
  );
  return "workspace";
}

export const LANGUAGE_TIMEOUT_MS = 3000;

export function applyStoredLanguage(): Promise<string> {
  return applyLanguage(readLanguageChoice());
}
