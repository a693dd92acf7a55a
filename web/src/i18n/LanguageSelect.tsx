import { COMPLETION, LANGUAGES } from "./languages";
import { useL, useLang } from "./LangProvider";

export function LanguageSelect() {
  const { choice, setLang } = useLang();
  const { L, Lf } = useL();
  return (
    <select value={choice} onChange={(e) => setLang(e.target.value)}>
      <option value="system">{L("システムに従う", "Use System Setting")}</option>
      {LANGUAGES.map(({ code, name }) => {
        const done = COMPLETION[code] ?? 100;
        return (
          <option key={code} value={code}>
            {done < 100 ? name + Lf("（%d%%）", " (%d%%)", done) : name}
          </option>
        );
      })}
    </select>
  );
}
