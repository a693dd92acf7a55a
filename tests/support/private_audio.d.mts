export interface PrivateAudio {
  env: { PULSE_SERVER: string };
  leadAlsaTo(home: string): Promise<void>;
  say(text: string): Promise<void>;
  recordings(): Promise<number>;
  stop(): Promise<void>;
}
export function startPrivateAudio(): Promise<PrivateAudio>;
