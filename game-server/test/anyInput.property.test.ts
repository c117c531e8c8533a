import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { ackResultSchema, enterResultSchema, errorResultSchema } from "../../pages/net";
import { eventLimits } from "../src/realtime/eventLimits";
import { hostAndGuest, rawStatus, register, sleep, testServer } from "./support/harness";
import { openRawSocketIo, openRawWebSocket } from "./support/rawWebSocket";

const enterEvents = new Set(["room:host", "visit:join", "visit:resume"]);

// A payload near the real ones as well as any JSON at all, so the checks past the shape run too.
function payloadFor(visitIds: string[]) {
  const nearReal = fc.record(
    {
      visitId: fc.constantFrom(...visitIds),
      seq: fc.integer({ min: -1, max: 5 }),
      movement: fc.record({ x: fc.integer({ min: -2, max: 2 }), y: fc.integer({ min: -1, max: 1 }) }),
      position: fc.record({ x: fc.double(), y: fc.double() }),
      playing: fc.boolean(),
      current: fc.string({ maxLength: 60 }),
      previous: fc.string({ maxLength: 60 }),
      action: fc.constantFrom("melee", "stone", "kick"),
      actionId: fc.uuid(),
      commandId: fc.uuid(),
      focused: fc.boolean(),
      skin: fc.constantFrom("mint", "nobody"),
      nickname: fc.string({ maxLength: 30 }),
      targetPlayerId: fc.uuid(),
      version: fc.constantFrom(1, 2),
    },
    { requiredKeys: ["visitId"] },
  );
  return fc.oneof(nearReal, fc.jsonValue());
}

describe("any payload of any event", () => {
  it("is answered with a well-formed record", async () => {
    // Most of these are refused, faster than any budget of refusals a connection has.
    const server = await testServer({ refusalsPerSecond: 100_000, messagesPerSecond: 100_000 });
    const { host, guest, hosted, joined } = await hostAndGuest(server);
    const visitIds = [String(hosted.visitId), String(joined.visitId)];
    // Names the server does not know are answered too.
    const events = [...Object.keys(eventLimits), "nothing", "room:open", "__proto__"];

    await fc.assert(
      fc.asyncProperty(fc.constantFrom(...events), payloadFor(visitIds), fc.boolean(), async (event, payload, asHost) => {
        const sender = asHost ? host.client : guest.client;
        const answer: unknown = await sender.socket.timeout(5000).emitWithAck(event, payload);
        const schema = enterEvents.has(event) ? enterResultSchema : ackResultSchema;
        expect(schema.safeParse(answer).success).toBe(true);
      }),
      { numRuns: 300 },
    );
  });
});

describe("any stream of messages on one connection", () => {
  it("is answered with well-formed records or cut, while another room plays every tick", async () => {
    const server = await testServer({ messagesPerSecond: 50, refusalsPerSecond: 5 });
    const { host, hosted } = await hostAndGuest(server);
    const device = await register(server, "아무거나");
    const auth = { version: 2, token: device.accessToken, health: true, idleSnapshots: true };
    const event = fc
      .tuple(fc.constantFrom(...Object.keys(eventLimits), "nothing"), payloadFor([String(hosted.visitId)]), fc.option(fc.nat()))
      .map(([name, payload, id]) => `42${id ?? ""}${JSON.stringify([name, payload])}`);
    // Events, engine and namespace packets of every kind, and now and then text that is none of them.
    const packet = fc.constantFrom("2", "3", "40", "41", "5", "6", "42", "43");
    const message = fc.oneof({ arbitrary: event, weight: 20 }, { arbitrary: packet, weight: 1 }, { arbitrary: fc.string(), weight: 1 });
    const played = host.client.snapshots.length;
    // Each stream from an address of its own: a cut costs its address its handshakes.
    let streams = 0;
    const nextAddress = () => `127.0.5.${(streams++ % 250) + 1}`;

    await fc.assert(
      fc.asyncProperty(fc.array(message, { maxLength: 400 }), fc.boolean(), async (messages, handshake) => {
        const address = nextAddress();
        const raw = handshake ? await openRawSocketIo(server.origin, auth, address) : await openRawWebSocket(server.origin, undefined, address);
        raw.sendTogether(messages);
        await Promise.race([raw.ended(), sleep(100)]);
        raw.close();
        for (const text of raw.texts().filter((received) => received.startsWith("43"))) {
          const [answer] = JSON.parse(text.replace(/^43\d*/, "")) as unknown[];
          expect(ackResultSchema.safeParse(answer).success || enterResultSchema.safeParse(answer).success).toBe(true);
        }
      }),
      { numRuns: 40 },
    );

    const ticks = host.client.snapshots.slice(played).map((snapshot) => snapshot.world.tick);
    expect(ticks.length).toBeGreaterThan(20);
    expect(ticks).toEqual(ticks.map((_, index) => (ticks[0] ?? 0) + index));
  });
});

describe("any REST body", () => {
  it("is answered with a status and, unless accepted, an error record", async () => {
    const server = await testServer({ restRequestsPerMinute: 100_000 });
    const paths = ["/v1/devices", "/v1/devices/session", "/v1/rooms/me/invites"];
    await fc.assert(
      fc.asyncProperty(fc.constantFrom(...paths), fc.oneof(fc.string(), fc.json()), async (path, body) => {
        const headers = { "Content-Type": "application/json" };
        const response = await fetch(`${server.origin}${path}`, { method: "POST", headers, body });
        const json: unknown = await response.json();
        if (response.status >= 300) expect(errorResultSchema.safeParse(json).success).toBe(true);
        expect(response.status).not.toBe(500);
      }),
      { numRuns: 200 },
    );
  });
});

describe("any request target", () => {
  it("is answered, never with 500, and the server goes on serving", async () => {
    const server = await testServer({ restRequestsPerMinute: 100_000 });
    const unit = fc.constantFrom(..."/:[]@?#%.\\0123456789afz-_~!$&'()*+,;=\u00e9");
    const target = fc.tuple(fc.constantFrom("", "/", "//", "http://", "https://"), fc.string({ unit, maxLength: 20 }));
    await fc.assert(
      fc.asyncProperty(target, async ([start, rest]) => {
        const status = await rawStatus(server.origin, `${start}${rest}`);
        expect(status).toBeGreaterThanOrEqual(200);
        expect(status).toBeLessThan(500);
      }),
      { numRuns: 300 },
    );
    expect((await register(server)).accessToken).toEqual(expect.any(String));
  });
});
