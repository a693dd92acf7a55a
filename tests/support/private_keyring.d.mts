export interface PrivateKeyring {
  env: { DBUS_SESSION_BUS_ADDRESS: string };
  stop(): Promise<void>;
}
export function startPrivateKeyring(): Promise<PrivateKeyring>;
