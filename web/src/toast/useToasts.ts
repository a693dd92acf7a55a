// The toast list of a page: fed by pushed notices, emptied by timers, held while the pointer is over it.
import { useCallback, useEffect, useRef, useState } from "react";
import { DISPLAY_MS, dismiss, displayOrder, NO_TOASTS, receive, type ToastList } from "./toastList";

/** Where notices come from and where their sounds go; every failure is ignored. */
export interface ToastSource {
  listen(deliver: (payload: unknown) => void): Promise<() => void>;
  /** Notices pushed before the listener was registered. */
  queued?(): Promise<unknown>;
  playSound(name: string): Promise<unknown>;
}

export function useToasts(source: ToastSource) {
  const [list, setList] = useState<ToastList>(NO_TOASTS);
  const current = useRef(list);
  const [hovering, setHovering] = useState(false);
  /** Whether the notices pushed before listening have been taken: until then no height is known. */
  const [ready, setReady] = useState(false);
  const latestSource = useRef(source);
  latestSource.current = source;

  const change = useCallback((next: ToastList) => {
    current.current = next;
    setList(next);
  }, []);

  const accept = useCallback(
    (payload: unknown) => {
      const next = receive(current.current, payload);
      change(next);
      const added = next.notices.at(-1);
      if (added?.seq === next.seq && added.sound) latestSource.current.playSound(added.sound).catch(() => {});
    },
    [change],
  );

  const remove = useCallback((key: string) => change(dismiss(current.current, key)), [change]);

  useEffect(() => {
    let stopped = false;
    let unlisten: (() => void) | undefined;
    const { listen, queued } = latestSource.current;
    listen((payload) => {
      if (!stopped) accept(payload);
    }).then(
      (stop) => {
        if (stopped) return stop();
        unlisten = stop;
        const taken = (notices: unknown) => {
          if (stopped) return;
          if (Array.isArray(notices)) notices.forEach(accept);
          setReady(true);
        };
        if (queued) queued().then(taken, () => taken(null));
        else taken(null);
      },
      () => !stopped && setReady(true),
    );
    return () => {
      stopped = true;
      unlisten?.();
    };
  }, [accept]);

  // Every change of the list and every end of hovering starts all cards' times again.
  useEffect(() => {
    if (hovering) return;
    const timers = list.notices.map((n) => setTimeout(() => remove(n.key), DISPLAY_MS[n.kind]));
    return () => timers.forEach(clearTimeout);
  }, [list.notices, hovering, remove]);

  return {
    ready,
    ...displayOrder(list.notices),
    remove,
    hover: { onMouseEnter: () => setHovering(true), onMouseLeave: () => setHovering(false) },
  };
}

export type Toasts = ReturnType<typeof useToasts>;
