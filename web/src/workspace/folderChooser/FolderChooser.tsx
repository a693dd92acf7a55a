// The folder chooser, loaded on first use; nothing shows while it loads.
import { lazy, Suspense } from "react";
import type { FileBrowserProps } from "./FileBrowser";

const FileBrowser = lazy(() => import("./FileBrowser").then((module) => ({ default: module.FileBrowser })));

export function FolderChooser(props: FileBrowserProps) {
  return (
    <Suspense fallback={null}>
      <FileBrowser {...props} />
    </Suspense>
  );
}
