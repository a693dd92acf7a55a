// The notification settings, one JSON record in the page's storage, shared by every window.
import { checkedRecord, isFlag, isOneOf, type FieldCheck, type FieldChecks } from "../settings/fieldChecks";
import { readStoredJson, writeStoredJson, isRecord } from "../settings/storage";

export const NOTIFY_SETTINGS_KEY = "ormavel.notify.v1";

export const PLACEMENTS = ["system", "top-right", "bottom-right", "top-left", "bottom-left"] as const;
export type Placement = (typeof PLACEMENTS)[number];

export interface NotifySettings {
  enabled: boolean;
  idleSeconds: number;
  sound: boolean;
  askSound: string;
  doneSound: string;
  placement: Placement;
}

export const DEFAULT_NOTIFY_SETTINGS: NotifySettings = {
  enabled: true,
  idleSeconds: 10,
  sound: true,
  askSound: "Ormavel Call",
  doneSound: "Ormavel Done",
  placement: "system",
};

const isNonBlank: FieldCheck = (v) => typeof v === "string" && v.trim() !== "";
const isNonNegative: FieldCheck = (v) => typeof v === "number" && Number.isFinite(v) && v >= 0;

const CHECKS: FieldChecks<NotifySettings> = {
  enabled: isFlag,
  idleSeconds: isNonNegative,
  sound: isFlag,
  askSound: isNonBlank,
  doneSound: isNonBlank,
  placement: isOneOf(...PLACEMENTS),
};

/** The record as stored, each field checked; the former default pair of sounds reads as the present one. */
export function notifySettingsFrom(stored: unknown): NotifySettings {
  const record = checkedRecord(DEFAULT_NOTIFY_SETTINGS, CHECKS, stored);
  record.askSound = record.askSound.trim();
  record.doneSound = record.doneSound.trim();
  if (isRecord(stored) && stored.askSound === "Ping" && stored.doneSound === "Glass") {
    record.askSound = DEFAULT_NOTIFY_SETTINGS.askSound;
    record.doneSound = DEFAULT_NOTIFY_SETTINGS.doneSound;
  }
  return record;
}

export const loadNotifySettings = (): NotifySettings => notifySettingsFrom(readStoredJson(NOTIFY_SETTINGS_KEY));
export const saveNotifySettings = (settings: NotifySettings): void => writeStoredJson(NOTIFY_SETTINGS_KEY, settings);

type Listener = () => void;

/** The page's one copy: read from storage on first use, then changed only through updates. */
class NotifySettingsStore {
  private current: NotifySettings | null = null;
  private readonly listeners = new Set<Listener>();

  get = (): NotifySettings => (this.current ??= loadNotifySettings());

  update = (fields: Partial<NotifySettings>): void => {
    this.current = { ...this.get(), ...fields };
    saveNotifySettings(this.current);
    for (const listener of this.listeners) listener();
  };

  subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };
}

export const notifySettingsStore = new NotifySettingsStore();
