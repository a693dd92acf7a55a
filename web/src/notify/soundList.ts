// The sounds a notice can play: what the native side lists, else a list known to exist here.
import { invoke } from "../bridge";

export const OWN_SOUNDS = ["Ormavel Call", "Ormavel Done", "Ormavel Chime", "Ormavel Pulse"];
/** The four own sounds and the freedesktop sound theme's usual ones. */
export const FALLBACK_SOUNDS = [
  ...OWN_SOUNDS,
  "alarm-clock-elapsed",
  "bell",
  "complete",
  "dialog-error",
  "dialog-information",
  "dialog-warning",
  "message",
  "message-new-instant",
  "phone-incoming-call",
  "service-login",
];

/** The listed names; the fallback when the command fails or lists nothing usable. */
export async function listSounds(commands = invoke): Promise<string[]> {
  try {
    const reply = await commands<unknown>("list_notify_sounds");
    const names = Array.isArray(reply) ? reply.filter((name): name is string => typeof name === "string" && name !== "") : [];
    return names.length > 0 ? names : FALLBACK_SOUNDS;
  } catch {
    return FALLBACK_SOUNDS;
  }
}

export function playSound(name: string, commands = invoke): void {
  commands("play_notify_sound", { name }).catch(() => {});
}

/** The picker's two groups; a stored sound missing from the list comes first among the others. */
export function soundGroups(listed: readonly string[], current: string): { own: string[]; others: string[] } {
  const names = listed.includes(current) ? listed : [current, ...listed];
  return {
    own: names.filter((name) => OWN_SOUNDS.includes(name)),
    others: names.filter((name) => !OWN_SOUNDS.includes(name)),
  };
}
