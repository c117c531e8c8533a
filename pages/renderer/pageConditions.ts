export type PageConditions = {
  readonly visible: boolean;
  readonly prefersReducedMotion: boolean;
  end(): void;
};

export type PageConditionHandlers = {
  onResize(): void;
  onMotionChange(): void;
};

// The page's own signals that change how the renderer draws: its element's
// size, the window's size, the reduced-motion query and the page's visibility.
export function watchPageConditions(element: HTMLElement, handlers: PageConditionHandlers): PageConditions {
  const query = window.matchMedia("(prefers-reduced-motion: reduce)");
  const sizeObserver = new ResizeObserver(handlers.onResize);
  sizeObserver.observe(element);
  window.addEventListener("resize", handlers.onResize);
  query.addEventListener("change", handlers.onMotionChange);
  document.addEventListener("visibilitychange", handlers.onMotionChange);

  return {
    get visible() {
      return document.visibilityState === "visible";
    },
    get prefersReducedMotion() {
      return query.matches;
    },
    end() {
      sizeObserver.disconnect();
      window.removeEventListener("resize", handlers.onResize);
      query.removeEventListener("change", handlers.onMotionChange);
      document.removeEventListener("visibilitychange", handlers.onMotionChange);
    },
  };
}
