import { createPortal } from "react-dom";
import { useL } from "../i18n/LangProvider";
import { ConfirmDialog } from "../workspace/dialogs/ConfirmDialog";

export interface AskedLink {
  target: string;
  shown: string;
}

/** Asked before a link whose text shows one address opens another. */
export function LinkQuestion({ link, open, close }: { link: AskedLink; open(target: string): void; close(): void }) {
  const { L, Lf } = useL();
  // Over the whole window, not inside the pane that asked.
  return createPortal(
    <ConfirmDialog
      title={L("このリンクを開きますか？", "Open this link?")}
      message={Lf("リンクの文字は %@ ですが、開く先は %@ です。", "The link's text shows %@, but it opens %@.", link.shown, link.target)}
      confirmLabel={L("開く", "Open")}
      cancelLabel={L("キャンセル", "Cancel")}
      onConfirm={() => {
        close();
        open(link.target);
      }}
      onCancel={close}
    />,
    document.body,
  );
}
