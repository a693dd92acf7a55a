// Events the native side sends to this window: trackpad and mouse gestures, and a toast's request
// to show its pane.
import { listen } from "../bridge";
import { useSubscription } from "./subscription";
import { tabOfPane, type WorkspaceLayout } from "./workspaceLayout";

export interface WindowEventTarget {
  layout: WorkspaceLayout;
  swipeSwitchesTabs: boolean;
  swipeZoomsPane: boolean;
  cycleTab(step: number): void;
  setZoomActivePane(on: boolean): void;
  toggleZoomPane(tabId: number, paneId: number): void;
  setActivePane(tabId: number, paneId: number): void;
}

const onEvent = (name: string) => (deliver: (payload: unknown) => void) => listen<unknown>(name, deliver);
const onSwipe = onEvent("gesture://swipe");
const onPaneGesture = onEvent("gesture://pane");
const onCtrlDouble = onEvent("gesture://ctrl-double");
const onToastOpenPane = onEvent("toast://open-pane");
const onMenuAction = onEvent("menu://action");

/** The pane drawn at a point of the window ("x,y" in CSS pixels), if any. */
export function paneAtPoint(point: unknown): { tabId: number; paneId: number } | null {
  if (typeof point !== "string") return null;
  const match = /^\s*(-?\d+(?:\.\d+)?)\s*,\s*(-?\d+(?:\.\d+)?)\s*$/.exec(point);
  if (!match) return null;
  const element = document.elementFromPoint(Number(match[1]), Number(match[2]));
  const pane = element?.closest<HTMLElement>("[data-pane-id][data-tab-id]");
  if (!pane) return null;
  const paneId = Number(pane.dataset.paneId);
  const tabId = Number(pane.dataset.tabId);
  return Number.isInteger(paneId) && Number.isInteger(tabId) ? { tabId, paneId } : null;
}

/** A toast's pane: its tab shows with that pane active; a pane id that no tab holds is ignored. */
export function showPane(w: Pick<WindowEventTarget, "layout" | "setActivePane">, paneId: unknown): void {
  const id = Number(paneId);
  const tab = Number.isInteger(id) ? tabOfPane(w.layout, id) : undefined;
  if (tab) w.setActivePane(tab.id, id);
}

/** Gestures and toast requests act on the workspace as it is when they arrive. */
export function useWindowEvents(current: () => WindowEventTarget): void {
  useSubscription(onSwipe, (direction) => {
    const w = current();
    if (w.swipeSwitchesTabs) w.cycleTab(direction === "prev" ? -1 : 1);
  });
  useSubscription(onPaneGesture, (gesture) => {
    const w = current();
    if (w.swipeZoomsPane) w.setZoomActivePane(gesture === "zoom");
  });
  useSubscription(onCtrlDouble, (point) => {
    const hit = paneAtPoint(point);
    if (hit) current().toggleZoomPane(hit.tabId, hit.paneId);
  });
  useSubscription(onToastOpenPane, (paneId) => showPane(current(), paneId));
}

/** Menu items of this window arrive as action ids. */
export function useMenuActions(dispatch: (action: string) => void): void {
  useSubscription(onMenuAction, (action) => {
    if (typeof action === "string") dispatch(action);
  });
}
