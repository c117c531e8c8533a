import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { z } from "zod";
import { AppError, errorMessage } from "./appError";
import {
  createRequestJson,
  notReadyText,
  unreachableText,
  unreadableText,
  type RequestJson,
} from "./requestJson";
import { errorMessages } from "./serverErrorCode";
import { json, startFakeRestServer, type FakeRestServer, type Reply } from "./testing/fakeRestServer";

let server: FakeRestServer;
let requestJson: RequestJson;

beforeAll(async () => {
  server = await startFakeRestServer();
  requestJson = createRequestJson(server.origin);
});
afterAll(() => server.close());
afterEach(() => {
  vi.useRealTimers();
  server.received.length = 0;
});

const failureOf = (promise: Promise<unknown>) => promise.then(
  (value) => {
    throw new Error(`expected a failure, got ${JSON.stringify(value)}`);
  },
  (failure: unknown) => failure,
);

// A fetch that tells when the answer's head has arrived, so a test can act while the body is
// still on its way.
function fetchWithNotice() {
  let noticeAnswer = () => {};
  const answered = new Promise<void>((resolve) => {
    noticeAnswer = resolve;
  });
  const send = async (url: string, init: RequestInit) => {
    const response = await fetch(url, init);
    noticeAnswer();
    return response;
  };
  return { send, answered };
}

const page = (status: number): Reply => ({ status, body: "<!doctype html><h1>Oops</h1>", contentType: "text/html" });
const refusal = (status: number, code: string) => json(status, { ok: false, code });
const internal = errorMessages.INTERNAL_ERROR;

describe("requestJson", () => {
  it.each([
    { label: "200 with JSON", reply: json(200, { id: 1 }), answer: { id: 1 } },
    { label: "201 with JSON null", reply: json(201, null), answer: null },
  ])("returns the parsed body of $label", async ({ reply, answer }) => {
    server.reply(reply);
    expect(await requestJson("/v1/rooms/me", "GET")).toEqual(answer);
  });

  it.each([
    { label: "503 with an ErrorResult body", reply: refusal(503, "ROOM_FULL"), text: notReadyText },
    { label: "503 with a page", reply: page(503), text: notReadyText },
    { label: "404 with an HTML page", reply: page(404), text: unreadableText },
    { label: "500 with an empty body", reply: { status: 500, body: "" }, text: unreadableText },
    { label: "200 with a body that is not JSON", reply: { status: 200, body: "{ok:" }, text: unreadableText },
    { label: "401 with an ErrorResult", reply: refusal(401, "UNAUTHORIZED"), text: errorMessages.UNAUTHORIZED },
    { label: "429 with an ErrorResult", reply: refusal(429, "RATE_LIMITED"), text: errorMessages.RATE_LIMITED },
    {
      label: "401 with an ErrorResult and one more key",
      reply: json(401, { ok: false, code: "UNAUTHORIZED", message: "expired" }),
      text: internal,
    },
    { label: "400 with a code outside the fourteen", reply: refusal(400, "BAD"), text: internal },
    { label: "409 with an OkResult", reply: json(409, { ok: true }), text: internal },
  ])("fails on $label with its Korean text", async ({ reply, text }) => {
    server.reply(reply);
    const failure = await failureOf(requestJson("/v1/rooms/me", "GET"));
    expect(failure).toBeInstanceOf(AppError);
    expect(errorMessage(failure)).toBe(text);
  });

  it("fails with the connection text when nothing listens", async () => {
    const closed = await startFakeRestServer();
    await closed.close();
    const failure = await failureOf(createRequestJson(closed.origin)("/v1/devices", "POST", { body: {} }));
    expect(failure).toBeInstanceOf(AppError);
    expect(errorMessage(failure)).toBe(unreachableText);
  });

  it("gives up after 8000 ms without an answer, with the connection text", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    server.reply("silence");
    let settled = false;
    const failure = failureOf(requestJson("/v1/rooms/me", "GET")).finally(() => {
      settled = true;
    });
    await server.arrived(1);
    await vi.advanceTimersByTimeAsync(7999);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(errorMessage(await failure)).toBe(unreachableText);
    expect(await failure).toBeInstanceOf(AppError);
  });

  it("counts the 8000 ms over the body too, and reports a stalled body as unreadable", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    server.reply({ status: 200, body: '{"ok":', hold: true });
    const { send, answered } = fetchWithNotice();
    const failure = failureOf(createRequestJson(server.origin, send)("/v1/rooms/me", "GET"));
    await answered;
    await vi.advanceTimersByTimeAsync(8000);
    expect(errorMessage(await failure)).toBe(unreadableText);
  });

  describe("passes the caller's abort on unchanged", () => {
    const reason = new Error("the lobby closed");

    it("when the signal was aborted before the call", async () => {
      expect(await failureOf(requestJson("/v1/rooms/me", "GET", { signal: AbortSignal.abort(reason) }))).toBe(reason);
      expect(server.received).toHaveLength(0);
    });

    it("while waiting for the answer", async () => {
      server.reply("silence");
      const caller = new AbortController();
      const failure = failureOf(requestJson("/v1/rooms/me", "GET", { signal: caller.signal }));
      await server.arrived(1);
      caller.abort(reason);
      expect(await failure).toBe(reason);
    });

    it("while reading the body", async () => {
      server.reply({ status: 200, body: '{"ok":', hold: true });
      const caller = new AbortController();
      const { send, answered } = fetchWithNotice();
      const request = createRequestJson(server.origin, send);
      const failure = failureOf(request("/v1/rooms/me", "GET", { signal: caller.signal }));
      await answered;
      caller.abort(reason);
      // Node's fetch ends the body with its own AbortError rather than the reason; either way
      // the caller sees the read's failure, not a message for the user.
      expect(await failure).not.toBeInstanceOf(AppError);
    });
  });
});

describe("errorMessage", () => {
  it.each([
    { label: "an AppError", error: new AppError(notReadyText), text: notReadyText },
    { label: "a validation failure", error: z.string().safeParse(1).error, text: internal },
    { label: "an abort", error: new DOMException("aborted", "AbortError"), text: internal },
    { label: "a programming error", error: new TypeError("x is undefined"), text: internal },
    { label: "a thrown text", error: "boom", text: internal },
  ])("reads $label", ({ error, text }) => {
    expect(errorMessage(error)).toBe(text);
  });
});
