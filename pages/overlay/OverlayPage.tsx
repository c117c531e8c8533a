import { useEffect, useRef, useState } from "react";
import { subscribeReducedEffects } from "../host/reducedEffects";
import { reportRendererFailure } from "../host/rendererFailure";
import { rendererServices } from "../host/rendererServices";
import { createSceneRenderer, type RendererStatus } from "../renderer/sceneRenderer";
import { createOverlayController } from "./overlayController";

const modeBadgeMs = 2200;

const statusTexts = {
  loading: "캐릭터를 불러오는 중…",
  error: "캐릭터를 표시하지 못했어요. 트레이에서 캐릭터를 다시 표시해 주세요.",
} as const;

export function OverlayPage() {
  const hostRef = useRef<HTMLDivElement>(null);
  const [status, setStatus] = useState<RendererStatus>("loading");
  const [playing, setPlaying] = useState(false);
  const [badgeVisible, setBadgeVisible] = useState(false);
  const [reduced, setReduced] = useState(true);

  useEffect(() => {
    const host = hostRef.current;
    if (host === null) return;
    let disposeController: (() => void) | undefined;
    let lastPlaying = false;
    let badgeTimer: ReturnType<typeof setTimeout> | undefined;

    const endController = (): void => {
      const dispose = disposeController;
      disposeController = undefined;
      dispose?.();
    };

    const onControllerError = (error: unknown): void => {
      console.error("로컬 게임 실행 실패", error);
      setStatus("error");
      endController();
      reportRendererFailure().catch((reportError: unknown) => console.error("렌더 오류 보고 실패", reportError));
    };

    // The badge marks a switch between play and work, so a repeated value shows nothing.
    const onPlayChange = (value: boolean): void => {
      if (value === lastPlaying) return;
      lastPlaying = value;
      setPlaying(value);
      setBadgeVisible(true);
      clearTimeout(badgeTimer);
      badgeTimer = setTimeout(() => setBadgeVisible(false), modeBadgeMs);
    };

    const endReducedEffects = subscribeReducedEffects(
      setReduced,
      (error: unknown) => console.error("효과 설정 조회 실패", error),
      "overlay",
    );

    const renderer = createSceneRenderer(
      host,
      (next) => {
        setStatus(next);
        if (next === "ready") {
          disposeController = createOverlayController(host, renderer, onControllerError, onPlayChange);
        } else if (next === "error") {
          setPlaying(false);
          endController();
        }
      },
      rendererServices("overlay"),
    );

    return () => {
      endReducedEffects();
      endController();
      clearTimeout(badgeTimer);
      renderer.dispose();
    };
  }, []);

  const ready = status === "ready";
  return (
    <>
      <div className="character-host" ref={hostRef} />
      <div
        className="play-glow"
        data-playing={String(playing && ready)}
        data-reduced={String(reduced)}
        aria-hidden="true"
      />
      <p className="mode-badge" data-mode={playing ? "play" : "work"} role="status" hidden={!(badgeVisible && ready)}>
        <span aria-hidden="true" />
        {playing ? "플레이 모드" : "작업 모드 · 드래그로 이동"}
      </p>
      {ready ? null : (
        <p className="overlay-status" role="status">
          {statusTexts[status]}
        </p>
      )}
    </>
  );
}
