import { useEffect, useRef, useState } from "react";
import type { WorldSnapshot } from "../../game";
import { rendererServices } from "../../host/rendererServices";
import { createSceneRenderer, type RendererStatus } from "../../renderer/sceneRenderer";
import { createSnapshotInterpolator } from "../../scene/snapshotInterpolator";

export type SnapshotSubscribe = (onSnapshot: (snapshot: WorldSnapshot) => void) => () => void;

// Must keep its identity across renders: a new function builds a new renderer.
export type VisitPreviewProps = { readonly subscribe: SnapshotSubscribe };

const statusTexts = {
  loading: "미리보기를 불러오는 중…",
  error: "미리보기를 표시하지 못했어요. 내 공간으로 돌아간 뒤 다시 방문해 주세요.",
} as const;

export function VisitPreview({ subscribe }: VisitPreviewProps) {
  const hostRef = useRef<HTMLDivElement>(null);
  const [status, setStatus] = useState<RendererStatus>("loading");

  useEffect(() => {
    const host = hostRef.current;
    if (host === null) return undefined;
    // A renderer that was torn down may still report; only the current one sets the status.
    let current = true;
    setStatus("loading");
    const renderer = createSceneRenderer(
      host,
      (next) => {
        if (current) setStatus(next);
      },
      rendererServices("preview"),
    );
    const interpolator = createSnapshotInterpolator((scene) => renderer.update(scene));
    const unsubscribe = subscribe((snapshot) => interpolator.receive(snapshot));
    return () => {
      current = false;
      unsubscribe();
      interpolator.dispose();
      renderer.dispose();
    };
  }, [subscribe]);

  return (
    <div className="visit-preview">
      <div className="h-52 w-full" ref={hostRef} role="group" aria-label="방문 공간 미리보기" />
      {status === "ready" ? null : (
        <p className="mt-2 text-xs text-muted-foreground" role="status">
          {statusTexts[status]}
        </p>
      )}
    </div>
  );
}
