import { createRoot } from "react-dom/client";
import { migrateBackgroundStorage, moveBgPaths } from "./backgrounds/bgRepairs";
import { applyStoredLanguage, boot, LANGUAGE_TIMEOUT_MS } from "./boot";
import * as bridge from "./bridge";
import { learnHomeFolder } from "./workspace/folders";
import { watchCtrlKey } from "./workspace/paneFrame/ctrlKey";
import { leaveRoomForWindowButtons } from "./workspace/titlebar/windowButtons";

bridge.connect();
// The desktop window's buttons sit over the page's title bar, which leaves room for them.
if (bridge.inDesktopWindow()) {
  document.documentElement.classList.add("desktop-window");
  leaveRoomForWindowButtons(document.documentElement, window as { __ORMAVEL_WINDOW_BUTTONS__?: unknown });
}
// A handle on the bridge for end-to-end tests and the developer console.
(window as unknown as { __ORMAVEL_BRIDGE__: typeof bridge }).__ORMAVEL_BRIDGE__ = bridge;

const root = createRoot(document.getElementById("root")!);
void boot({
  windowLabel: bridge.windowLabel,
  loadToastPage: () => import("./toast/ToastPage").then((m) => m.ToastPage),
  loadWorkspace: () => {
    watchCtrlKey();
    return import("./workspace/Workspace").then((m) => m.Workspace);
  },
  applyStoredLanguage,
  moveBgPaths,
  migrateBackgroundStorage: () => migrateBackgroundStorage(),
  learnHomeFolder,
  render: (node) => root.render(node),
  languageTimeoutMs: LANGUAGE_TIMEOUT_MS,
});
