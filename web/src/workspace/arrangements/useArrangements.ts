// The saved arrangements as the layouts menu uses them: save, restore, delete, the launch mark and
// the import from iTerm2.
import { useMemo, useRef, useState } from "react";
import { invoke } from "../../bridge";
import { L, Lf } from "../../i18n/language";
import { errorText } from "../../onboarding/aiSetup";
import { storedTabs, type SavedTab, type StoredTab } from "../savedSession";
import { arrangementsFromIterm } from "./itermImport";
import {
  readArrangements,
  withDefaultToggled,
  withImported,
  withSaved,
  withoutArrangement,
  writeArrangements,
  type ArrangementStore,
} from "./arrangementStore";

/** What the arrangements read of the window and do to it. */
export interface ArrangementsWindow {
  /** The current tabs without work records or session UUIDs. */
  snapshot(): SavedTab[];
  restoreTabs(tabs: readonly StoredTab[]): void;
}

/** iTerm2's saved arrangements as JSON text, "" when there are none. */
export type ReadIterm = () => Promise<string>;
const readItermArrangements: ReadIterm = () => invoke<string>("read_iterm_arrangements");

/** The store, read once, with the menu's name field and import message; every change is written at once. */
export function useArrangements(workspace: ArrangementsWindow, readIterm: ReadIterm = readItermArrangements) {
  const [arrangements, setArrangements] = useState<ArrangementStore>(readArrangements);
  const [arrName, setArrName] = useState("");
  const [arrImportMsg, setArrImportMsg] = useState("");
  const latest = useRef({ arrangements, workspace, readIterm });
  latest.current = { ...latest.current, workspace, readIterm };

  const operations = useMemo(() => {
    const store = (next: ArrangementStore) => {
      latest.current.arrangements = next;
      writeArrangements(next);
      setArrangements(next);
    };
    const current = () => latest.current.arrangements;
    return {
      saveArrangement: (name: string) => {
        store(withSaved(current(), name, latest.current.workspace.snapshot()));
        setArrName("");
      },
      restoreArrangement: (id: string) => {
        const tabs = storedTabs(current().items.find((item) => item.id === id)?.tabs);
        if (tabs.length > 0) latest.current.workspace.restoreTabs(tabs);
      },
      deleteArrangement: (id: string) => store(withoutArrangement(current(), id)),
      toggleDefaultArrangement: (id: string) => store(withDefaultToggled(current(), id)),
      importFromIterm: async () => {
        setArrImportMsg(L("iTerm2 を読み込み中…", "Loading iTerm2…"));
        try {
          const text = await latest.current.readIterm();
          if (!text.trim()) return setArrImportMsg(L("iTerm2 の保存済み配置が見つかりませんでした", "No saved iTerm2 arrangements found"));
          const imported = arrangementsFromIterm(text);
          if (imported.length === 0) return setArrImportMsg(L("取り込める配置がありませんでした", "No arrangements to import"));
          store(withImported(current(), imported));
          setArrImportMsg(Lf("%d 件の配置を取り込みました", "Imported %d arrangement(s)", imported.length));
        } catch (error) {
          setArrImportMsg(Lf("取り込みに失敗しました: %@", "Import failed: %@", errorText(error) || String(error)));
        }
      },
    };
  }, []);

  return { arrangements, arrName, setArrName, arrImportMsg, ...operations };
}

export type Arrangements = ReturnType<typeof useArrangements>;
