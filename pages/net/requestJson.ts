import { AppError } from "./appError";
import { requestDeadline } from "./requestDeadline";
import { errorResultSchema } from "./results";
import { errorMessages } from "./serverErrorCode";

export const requestTimeoutMs = 8000;

export const unreachableText = "공간에 연결하지 못했어요. 인터넷 연결을 확인하고 다시 시도해 주세요.";
export const notReadyText = "공간 연결을 준비 중이에요. 잠시 후 다시 연결해 주세요.";
export const unreadableText = "응답을 확인하지 못했어요. 잠시 후 다시 연결해 주세요.";

export type HttpMethod = "GET" | "POST" | "DELETE";

export type RequestOptions = {
  accessToken?: string | undefined;
  // Any JSON value, null included; undefined sends no body.
  body?: unknown;
  signal?: AbortSignal | undefined;
};

export type RequestJson = (path: string, method: HttpMethod, options?: RequestOptions) => Promise<unknown>;

export type Fetch = (url: string, init: RequestInit) => Promise<Response>;

const serviceUnavailable = 503;

function headersOf(accessToken: string | undefined): Record<string, string> {
  const headers: Record<string, string> = { "Content-Type": "application/json" };
  if (accessToken !== undefined) headers["Authorization"] = `Bearer ${accessToken}`;
  return headers;
}

// The order of the checks is the order of what can go wrong on the way: no answer at all, a
// server that is not ready (whose body says nothing reliable), an answer that is not JSON, and
// only then what the server said. A cancellation by the caller is passed on unchanged, so the
// caller can stop without showing it.
export function createRequestJson(origin: string, send: Fetch = (url, init) => fetch(url, init)): RequestJson {
  return async (path, method, { accessToken, body, signal } = {}) => {
    const deadline = requestDeadline(requestTimeoutMs, signal);
    try {
      let response: Response;
      try {
        response = await send(`${origin}${path}`, {
          method,
          headers: headersOf(accessToken),
          ...(body === undefined ? {} : { body: JSON.stringify(body) }),
          signal: deadline.signal,
          cache: "no-store",
          referrerPolicy: "no-referrer",
        });
      } catch (failure) {
        if (signal?.aborted === true) throw failure;
        throw new AppError(unreachableText);
      }
      if (response.status === serviceUnavailable) {
        response.body?.cancel().catch(() => undefined);
        throw new AppError(notReadyText);
      }
      let parsed: unknown;
      try {
        parsed = await response.json();
      } catch (failure) {
        if (signal?.aborted === true) throw failure;
        throw new AppError(unreadableText);
      }
      if (!response.ok) {
        const refusal = errorResultSchema.safeParse(parsed);
        throw new AppError(errorMessages[refusal.success ? refusal.data.code : "INTERNAL_ERROR"]);
      }
      return parsed;
    } finally {
      deadline.release();
    }
  };
}
