import type { Scene } from "./scene";

export function defaultScene(width: number, height: number): Scene {
  const cell = Math.min(96, width / 2, height);
  const offset = Math.min(0.75 * cell, (width - cell) / 2);
  const y = height / 2;
  return {
    bounds: { width, height },
    characters: [
      {
        id: "host",
        hp: 50,
        skin: "mochi",
        position: { x: width / 2 - offset, y },
        facing: { x: 1, y: 0 },
        motion: { kind: "idle" },
      },
      {
        id: "guest",
        hp: 50,
        skin: "mint",
        position: { x: width / 2 + offset, y },
        facing: { x: -1, y: 0 },
        motion: { kind: "idle" },
      },
    ],
  };
}
