import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { AppError, errorMessage } from "./appError";
import type { DeviceCredential, DeviceSession } from "./deviceRecords";
import { createRequestJson } from "./requestJson";
import { createRestClient, type RestClient } from "./restClient";
import { errorMessages } from "./serverErrorCode";
import { json, startFakeRestServer, type FakeRestServer } from "./testing/fakeRestServer";

const deviceId = "3f2c9a4e-8b1d-4c7a-9e2f-1a2b3c4d5e6f";
const secret = "q7Zk_3-Lm9Wx2Rv5Tn8Yp4Hs6Jd1Fg0Ba-Ce_Ui7Oo9";
const credential: DeviceCredential = { deviceId, secret };
const session: DeviceSession = { deviceId, accessToken: "session.token.1", expiresAt: 1765700000000 };
const registration = { ...session, secret };
const ownRoom = { id: "0192f0c1-7a3b-7c2d-8e4f-5a6b7c8d9e0f", ownerDeviceId: deviceId, maxParticipants: 6 };
const invite = { link: `http://127.0.0.1/invite/${secret}`, expiresAt: 1765700600000 };

let server: FakeRestServer;
let client: RestClient;
const inits: RequestInit[] = [];

beforeAll(async () => {
  server = await startFakeRestServer();
  client = createRestClient(
    createRequestJson(server.origin, (url, init) => {
      inits.push(init);
      return fetch(url, init);
    }),
  );
});
afterAll(() => server.close());
afterEach(() => {
  server.received.length = 0;
  inits.length = 0;
});

type Case = {
  label: string;
  call: (client: RestClient, signal?: AbortSignal) => Promise<unknown>;
  // Invite creation and revocation run to their time-out: leaving the lobby must not cut them.
  cancellable: boolean;
  answer: Record<string, unknown>;
  method: string;
  path: string;
  authorization: string | undefined;
  body: string;
};

const requests: Case[] = [
  {
    label: "registerDevice",
    cancellable: true,
    call: (rest, signal) => rest.registerDevice(" 모찌 ", signal),
    answer: registration,
    method: "POST",
    path: "/v1/devices",
    authorization: undefined,
    // Trimming and length are the server's business here; the nickname goes as given.
    body: JSON.stringify({ nickname: " 모찌 " }),
  },
  {
    label: "openDeviceSession",
    cancellable: true,
    call: (rest, signal) => rest.openDeviceSession(credential, signal),
    answer: session,
    method: "POST",
    path: "/v1/devices/session",
    authorization: undefined,
    body: JSON.stringify(credential),
  },
  {
    label: "fetchOwnRoom",
    cancellable: true,
    call: (rest, signal) => rest.fetchOwnRoom(session, signal),
    answer: ownRoom,
    method: "GET",
    path: "/v1/rooms/me",
    authorization: "Bearer session.token.1",
    body: "",
  },
  {
    label: "createInvite",
    cancellable: false,
    call: (rest) => rest.createInvite(session),
    answer: invite,
    method: "POST",
    path: "/v1/rooms/me/invites",
    authorization: "Bearer session.token.1",
    body: "",
  },
  {
    label: "revokeInvite",
    cancellable: false,
    call: (rest) => rest.revokeInvite(session),
    answer: { ok: true },
    method: "DELETE",
    path: "/v1/rooms/me/invites/current",
    authorization: "Bearer session.token.1",
    body: "",
  },
];

describe("REST requests", () => {
  it.each(requests)("$label sends one request and returns its record", async (request) => {
    server.reply(json(200, request.answer));
    expect(await request.call(client)).toEqual(request.answer);
    expect(server.received).toHaveLength(1);
    const [received] = server.received;
    expect(received?.method).toBe(request.method);
    expect(received?.path).toBe(request.path);
    expect(received?.headers["content-type"]).toBe("application/json");
    expect(received?.headers["authorization"]).toBe(request.authorization);
    expect(received?.body).toBe(request.body);
    expect(inits).toEqual([expect.objectContaining({ cache: "no-store", referrerPolicy: "no-referrer" })]);
  });

  it.each(requests)("$label refuses an answer that lacks a field", async (request) => {
    const [firstKey] = Object.keys(request.answer);
    const { [firstKey ?? ""]: _dropped, ...incomplete } = request.answer;
    server.reply(json(200, incomplete));
    const failure = await request.call(client).catch((error: unknown) => error);
    expect(failure).not.toBeInstanceOf(AppError);
    expect(errorMessage(failure)).toBe(errorMessages.INTERNAL_ERROR);
    expect(server.received).toHaveLength(1);
  });

  it.each(requests.filter(({ cancellable }) => cancellable))("$label stops at the caller's abort", async (request) => {
    const reason = new Error("the lobby closed");
    expect(await request.call(client, AbortSignal.abort(reason)).catch((error: unknown) => error)).toBe(reason);
    expect(server.received).toHaveLength(0);
  });

  it("shows the server's refusal text", async () => {
    server.reply(json(401, { ok: false, code: "UNAUTHORIZED" }));
    const failure = await client.revokeInvite(session).catch((error: unknown) => error);
    expect(errorMessage(failure)).toBe(errorMessages.UNAUTHORIZED);
  });

  it("sends no session request for a credential that breaks its record", async () => {
    const broken = { deviceId, secret: `${secret.slice(0, 42)}=` };
    const failure = await client.openDeviceSession(broken).catch((error: unknown) => error);
    expect(errorMessage(failure)).toBe(errorMessages.INTERNAL_ERROR);
    expect(server.received).toHaveLength(0);
  });
});
