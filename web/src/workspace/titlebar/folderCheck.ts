// Whether a typed folder exists, asked of the core a moment after the typing stops.
import { useEffect, useState } from "react";
import { invoke } from "../../bridge";

export type FolderCheck = "empty" | "ok" | "missing" | "notDirectory";

export const FOLDER_CHECK_DELAY_MS = 350;

const ANSWERS: ReadonlySet<unknown> = new Set(["empty", "ok", "missing", "notDirectory"]);

export async function askDirCheck(path: string): Promise<FolderCheck | undefined> {
  const answer = await invoke<unknown>("dir_check", { path });
  return ANSWERS.has(answer) ? (answer as FolderCheck) : undefined;
}

/** "empty" at once for blank text; else the answer for exactly this text, undefined until it comes or when it fails. */
export function useFolderCheck(text: string, check = askDirCheck): FolderCheck | undefined {
  const [answer, setAnswer] = useState<{ text: string; result: FolderCheck | undefined }>();
  const blank = !text.trim();
  useEffect(() => {
    if (blank) return;
    let wanted = true;
    const timer = setTimeout(() => {
      check(text).then(
        (result) => wanted && setAnswer({ text, result }),
        () => wanted && setAnswer({ text, result: undefined }),
      );
    }, FOLDER_CHECK_DELAY_MS);
    return () => {
      wanted = false;
      clearTimeout(timer);
    };
  }, [text, blank, check]);
  if (blank) return "empty";
  return answer?.text === text ? answer.result : undefined;
}
