import type { ActionKind, Movement } from "./records";

// What reaches the overlay from the host: "stop" when play ends elsewhere, or
// the main page's command, whose other keys the local session never reads.
export type LocalCommand =
  | "stop"
  | {
      kind: "play" | "input" | "work";
      seq: number;
      movement: Movement;
      action?: ActionKind;
      restore?: boolean;
    };
