// The page's bridge as the remote tests drive it: commands are recorded and answered by the test,
// events are sent by the test.

type Handler = (payload: unknown) => void;

export const fakeBridge = {
  calls: [] as [string, Record<string, unknown>][],
  handlers: new Map<string, Set<Handler>>(),
  /** The test's answer to a command; null by default. */
  answer: (_command: string): Promise<unknown> => Promise.resolve(null),

  reset(): void {
    this.calls.length = 0;
    this.handlers.clear();
    this.answer = () => Promise.resolve(null);
  },
  emit(event: string, payload: unknown): void {
    for (const handler of [...(this.handlers.get(event) ?? [])]) handler(payload);
  },
  callsOf(command: string): Record<string, unknown>[] {
    return this.calls.filter(([name]) => name === command).map(([, args]) => args);
  },
  listeners(): number {
    return [...this.handlers.values()].reduce((n, set) => n + set.size, 0);
  },
};

/** What `vi.mock` puts in place of the bridge's invoke and listen. */
export const fakeBridgeModule = {
  invoke: (command: string, args: Record<string, unknown> = {}) => {
    fakeBridge.calls.push([command, args]);
    return fakeBridge.answer(command);
  },
  listen: async (event: string, handler: Handler) => {
    const set = fakeBridge.handlers.get(event) ?? new Set<Handler>();
    fakeBridge.handlers.set(event, set);
    set.add(handler);
    return () => void set.delete(handler);
  },
};
