// A bridge listener held while a component is mounted.
import { useEffect, useRef } from "react";

/**
 * Listens with `subscribe` while mounted, delivering to the latest `deliver`; nothing is delivered
 * after unmount, and a listener whose registration settles after unmount is removed at once.
 * A failed registration is ignored.
 */
export function useSubscription<T>(
  subscribe: (deliver: (value: T) => void) => Promise<() => void>,
  deliver: (value: T) => void,
): void {
  const latest = useRef(deliver);
  latest.current = deliver;
  useEffect(() => {
    let stopped = false;
    let unlisten: (() => void) | undefined;
    subscribe((value) => {
      if (!stopped) latest.current(value);
    }).then(
      (stop) => (stopped ? stop() : (unlisten = stop)),
      () => {},
    );
    return () => {
      stopped = true;
      unlisten?.();
    };
  }, [subscribe]);
}
