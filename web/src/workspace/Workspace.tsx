import { useL } from "../i18n/LangProvider";

/** The window's workspace of tabs and panes. */
export function Workspace() {
  const { lang } = useL();
  return <main className="workspace" data-testid="workspace" data-lang={lang} />;
}
