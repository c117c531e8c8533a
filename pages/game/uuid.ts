import { z } from "zod";

// Written out rather than taken from a uuid library: libraries disagree between
// versions on which version digits and special values they accept, and the
// server and every page must agree on the same set.
const uuidPattern =
  /^(?:[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[1-8][0-9a-fA-F]{3}-[89abAB][0-9a-fA-F]{3}-[0-9a-fA-F]{12}|00000000-0000-0000-0000-000000000000|ffffffff-ffff-ffff-ffff-ffffffffffff)$/;

export function isUuid(text: string): boolean {
  return uuidPattern.test(text);
}

export const uuidSchema = z.string().refine(isUuid, { message: "Expected a uuid." });
