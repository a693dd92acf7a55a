export type EventHandler<T> = (payload: T) => void;

/** The page's own listeners per event name, fed by the transport. */
export class EventRegistry {
  private readonly handlers = new Map<string, Set<EventHandler<unknown>>>();

  /** Returns the function that removes this listener again. */
  add<T>(event: string, handler: EventHandler<T>): () => void {
    const own = handler as EventHandler<unknown>;
    let set = this.handlers.get(event);
    if (!set) this.handlers.set(event, (set = new Set()));
    set.add(own);
    return () => {
      set.delete(own);
      if (set.size === 0 && this.handlers.get(event) === set) this.handlers.delete(event);
    };
  }

  /** Whether any listener took the event. */
  dispatch(event: string, payload: unknown): boolean {
    const listeners = [...(this.handlers.get(event) ?? [])];
    // A copy, so a listener that removes itself does not disturb the others.
    for (const handler of listeners) {
      try {
        handler(payload);
      } catch (error) {
        // One failing listener must not keep the event from the rest.
        console.error(`listener for ${event} failed`, error);
      }
    }
    return listeners.length > 0;
  }
}
