// The bar over a terminal whose size a phone has borrowed, with the button that takes it back.
import { useL } from "../i18n/LangProvider";
import type { LentSize } from "./terminalController";
import "./lentNotice.css";

export function LentNotice({ size, takeBack }: { size: LentSize; takeBack(): void }) {
  const { L, Lf } = useL();
  return (
    <div className="terminal-lent" role="status">
      <span>{Lf("iPhone に幅を貸しています（%d×%d）", "Lending the width to iPhone (%d×%d)", size.cols, size.rows)}</span>
      <button type="button" onClick={takeBack}>
        {L("幅を戻す", "Take it back")}
      </button>
    </div>
  );
}
