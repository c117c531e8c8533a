import { z } from "zod";
import { uuidSchema } from "../../../pages/game";
import { serverErrorCodeSchema, tokenSchema } from "../../../pages/net";
import type { Faults } from "../faults";
import { failure, type Reply, type Route } from "./route";

// What the test requests may do to a running server.
export type TestControls = {
  faults: Faults;
  moveClockAhead: (milliseconds: number) => void;
  dropTransport: (deviceId: string) => number;
  disconnect: (deviceId: string) => number;
  kick: (deviceId: string, code: z.infer<typeof serverErrorCodeSchema>) => boolean;
  closeRoom: (ownerDeviceId: string, code: z.infer<typeof serverErrorCodeSchema>) => boolean;
  addBots: (inviteToken: string, count: number) => Promise<string[]>;
};

const restFaultSchema = z.strictObject({
  method: z.enum(["GET", "POST", "DELETE"]),
  path: z.string().startsWith("/"),
  status: z.number().int().min(200).max(599),
  code: serverErrorCodeSchema.optional(),
  times: z.number().int().min(1).default(1),
});
const ackFaultSchema = z.strictObject({
  event: z.string(),
  answer: z.union([serverErrorCodeSchema, z.literal("silence")]),
  times: z.number().int().min(1).default(1),
});
const deviceSchema = z.strictObject({ deviceId: uuidSchema });
const endSchema = z.strictObject({ deviceId: uuidSchema, code: serverErrorCodeSchema.default("KICKED") });
const closeSchema = z.strictObject({ ownerDeviceId: uuidSchema, code: serverErrorCodeSchema.default("SESSION_ENDED") });
// Up to a day at a time, the longest anything the server keeps lives.
const clockSchema = z.strictObject({ aheadMs: z.number().int().min(0).max(24 * 60 * 60 * 1000) });
const botsSchema = z.strictObject({ token: tokenSchema, count: z.number().int().min(1).max(5) });

function post<S extends z.ZodType>(path: string, schema: S, run: (body: z.infer<S>) => Reply | Promise<Reply>): Route {
  return {
    method: "POST",
    path,
    authenticated: false,
    readsBody: true,
    run: ({ body }) => {
      const parsed = schema.safeParse(body);
      return parsed.success ? run(parsed.data) : failure(400, "INVALID_INPUT");
    },
  };
}

const done = (found: boolean | number): Reply => (found ? { status: 200, body: { ok: true } } : failure(404, "INVALID_INPUT"));

// Fault injection, the clock and bot guests for the online tests; only served when the server is
// started for tests.
export function testRoutes(controls: TestControls): Route[] {
  return [
    post("/test/faults/rest", restFaultSchema, (fault) => {
      controls.faults.addRest(fault);
      return done(true);
    }),
    post("/test/faults/ack", ackFaultSchema, (fault) => {
      controls.faults.addAck(fault);
      return done(true);
    }),
    post("/test/faults/clear", z.strictObject({}), () => {
      controls.faults.clear();
      return done(true);
    }),
    post("/test/clock", clockSchema, ({ aheadMs }) => {
      controls.moveClockAhead(aheadMs);
      return done(true);
    }),
    post("/test/drop-transport", deviceSchema, ({ deviceId }) => done(controls.dropTransport(deviceId))),
    post("/test/disconnect", deviceSchema, ({ deviceId }) => done(controls.disconnect(deviceId))),
    post("/test/kick", endSchema, ({ deviceId, code }) => done(controls.kick(deviceId, code))),
    post("/test/close-room", closeSchema, ({ ownerDeviceId, code }) => done(controls.closeRoom(ownerDeviceId, code))),
    post("/test/bots", botsSchema, async ({ token, count }) => ({
      status: 200,
      body: { ok: true, playerIds: await controls.addBots(token, count) },
    })),
  ];
}
