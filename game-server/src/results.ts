import type { WorldSnapshot } from "../../pages/game";
import type { ServerErrorCode } from "./boundaryRecords";

export type ErrorResult = { ok: false; code: ServerErrorCode };
export type OkResult = { ok: true };
export type AckResult = OkResult | ErrorResult;
export type EnterResult =
  | {
      ok: true;
      roomId: string;
      worldId: string;
      visitId: string;
      playerId: string;
      resumeToken: string;
      role: "host" | "guest";
      snapshot: WorldSnapshot;
    }
  | ErrorResult;

export const ok: OkResult = { ok: true };

export function refuse(code: ServerErrorCode): ErrorResult {
  return { ok: false, code };
}
