import { useEffect, useRef, useState } from "react";
import type { SkinId } from "../../game/skinId";

const settleMs = 400;

// A picked character goes to the room only once the picking has paused, so browsing through
// the roster sends one change; a lock in between restarts the wait.
export function usePendingSkin(locked: boolean, send: (skin: SkinId) => Promise<unknown>) {
  const [pending, setPending] = useState<SkinId | undefined>(undefined);
  const sendRef = useRef(send);
  useEffect(() => {
    sendRef.current = send;
  }, [send]);

  useEffect(() => {
    if (pending === undefined || locked) return;
    const timer = setTimeout(() => {
      void sendRef.current(pending)
        .catch(() => undefined)
        .finally(() => setPending((current) => (current === pending ? undefined : current)));
    }, settleMs);
    return () => clearTimeout(timer);
  }, [pending, locked]);

  return { pending, pick: setPending };
}
