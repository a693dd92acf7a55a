import { invoke, listen } from "../bridge";
import type { ToastSource } from "./useToasts";

/** Notices pushed to this window by the core; their sounds play through it. */
export const pushedToasts: ToastSource = {
  listen: (deliver) => listen<unknown>("toast://push", deliver),
  playSound: (name) => invoke("play_notify_sound", { name }),
};
