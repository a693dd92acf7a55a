// The page's wrappers of the remote-access commands and listeners of its events.
import { invoke, listen } from "../bridge";

export interface RemoteInfo {
  host: string;
  port: number;
  token: string;
  room: string;
  /** Empty when the program refuses the configured relay: the link then has no relay part. */
  relay: string;
  url: string;
}

export interface RemoteStatus {
  info: RemoteInfo | null;
  clients: number;
  relay_online: boolean;
}

export interface PaneMeta {
  title: string;
  running: boolean;
  focused: boolean;
  tab: string;
  tabIndex: number;
  icon: string;
  profileId: string;
}

export interface ProfileEntry {
  id: string;
  name: string;
  icon: string;
}

const textOf = (value: unknown) => (typeof value === "string" ? value : "");
const fields = (value: unknown): Record<string, unknown> =>
  typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};
const isWhole = (value: unknown): value is number => typeof value === "number" && Number.isInteger(value) && value >= 0;

/** Each field checked; a wrong one becomes empty (port 0). */
function readInfo(value: unknown): RemoteInfo {
  const { host, port, token, room, relay, url } = fields(value);
  return {
    host: textOf(host),
    port: isWhole(port) ? port : 0,
    token: textOf(token),
    room: textOf(room),
    relay: textOf(relay),
    url: textOf(url),
  };
}

function readStatus(value: unknown): RemoteStatus {
  const { info, clients, relay_online } = fields(value);
  return {
    info: info === null || info === undefined ? null : readInfo(info),
    clients: isWhole(clients) ? clients : 0,
    relay_online: relay_online === true,
  };
}

export const startRemote = () => invoke<unknown>("remote_start").then(readInfo);
export const stopRemote = () => invoke<null>("remote_stop");
export const remoteStatus = () => invoke<unknown>("remote_status").then(readStatus);
export const resetPairing = () => invoke<unknown>("remote_reset_pairing").then(readInfo);
export const setPane = (id: number, meta: PaneMeta) => invoke<null>("remote_set_pane", { id, ...meta });
export const releaseSize = (id: number) => invoke<null>("remote_release_size", { id });
export const setProfiles = (profiles: readonly ProfileEntry[]) => invoke<null>("remote_set_profiles", { profiles });
export const answerSnapshot = (req: number, data: string, look: unknown) => invoke<null>("remote_snapshot", { req, data, look });

type Stop = Promise<() => void>;

/** A phone asks for a new tab; null (no profile named) is passed on as "". */
export const onNewTab = (deliver: (profileId: string) => void): Stop =>
  listen<unknown>("remote://new-tab", (payload) => {
    if (payload === null || payload === undefined) deliver("");
    else if (typeof payload === "string") deliver(payload);
  });

export const onSetProfile = (deliver: (asked: { id: number; profileId: string }) => void): Stop =>
  listen<unknown>("remote://set-profile", (payload) => {
    const { id, profile } = fields(payload);
    if (isWhole(id) && typeof profile === "string") deliver({ id, profileId: profile });
  });

export const onResize = (deliver: (asked: { id: number; cols: number; rows: number }) => void): Stop =>
  listen<unknown>("remote://resize", (payload) => {
    const { id, cols, rows } = fields(payload);
    if (isWhole(id) && isWhole(cols) && isWhole(rows)) deliver({ id, cols, rows });
  });

export const onClients = (deliver: (count: number) => void): Stop =>
  listen<unknown>("remote://clients", (payload) => {
    if (isWhole(payload)) deliver(payload);
  });

export const onRelay = (deliver: (online: boolean) => void): Stop =>
  listen<unknown>("remote://relay", (payload) => {
    if (typeof payload === "boolean") deliver(payload);
  });

export const onSnapshot = (deliver: (asked: { id: number; req: number }) => void): Stop =>
  listen<unknown>("remote://snapshot", (payload) => {
    const { id, req } = fields(payload);
    if (isWhole(id) && isWhole(req)) deliver({ id, req });
  });
