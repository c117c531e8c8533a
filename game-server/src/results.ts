import type { ErrorResult, OkResult, ServerErrorCode } from "../../pages/net";

export type { AckResult, EnterResult, ErrorResult, OkResult, ServerErrorCode } from "../../pages/net";

export const ok: OkResult = { ok: true };

export function refuse(code: ServerErrorCode): ErrorResult {
  return { ok: false, code };
}
