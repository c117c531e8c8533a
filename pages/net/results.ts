import { z } from "zod";
import { serverErrorCodeSchema } from "./serverErrorCode";

export const errorResultSchema = z.strictObject({
  ok: z.literal(false),
  code: serverErrorCodeSchema,
});
export type ErrorResult = z.infer<typeof errorResultSchema>;

export const okResultSchema = z.strictObject({
  ok: z.literal(true),
});
export type OkResult = z.infer<typeof okResultSchema>;

export const ackResultSchema = z.discriminatedUnion("ok", [okResultSchema, errorResultSchema]);
export type AckResult = z.infer<typeof ackResultSchema>;
