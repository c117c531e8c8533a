// A lost context is never restored: the renderer fails, and in the overlay the
// host hides the window until the user shows a fresh one.
export function watchContextLoss(canvas: HTMLCanvasElement, onLost: (error: Error) => void): () => void {
  const listener = (event: Event): void => {
    event.preventDefault();
    onLost(new Error("WebGL context가 손실되었습니다."));
  };
  canvas.addEventListener("webglcontextlost", listener);
  return () => canvas.removeEventListener("webglcontextlost", listener);
}
