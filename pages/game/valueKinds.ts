import { z } from "zod";
import { maxCoordinate, maxNicknameLength, maxRuleValue, minNicknameLength } from "./limits";

export const safeIntegerSchema = z.number().int().min(0).max(Number.MAX_SAFE_INTEGER);

export const coordinateSchema = z.number().min(-maxCoordinate).max(maxCoordinate);

export const ruleValueSchema = z.number().gt(0).max(maxRuleValue);

// Text limits count UTF-16 code units, as `length` does. zod's own min and max
// count code points, which would let a text of emoji through at twice the size.
export function utf16TextSchema(minLength: number, maxLength: number) {
  return z.string().refine((text) => text.length >= minLength && text.length <= maxLength, {
    message: `Expected ${minLength} to ${maxLength} UTF-16 code units.`,
  });
}

// String.prototype.trim removes white space and line breaks alike.
export const nicknameSchema = z
  .string()
  .trim()
  .refine((text) => text.length >= minNicknameLength && text.length <= maxNicknameLength, {
    message: `Expected ${minNicknameLength} to ${maxNicknameLength} UTF-16 code units after trimming.`,
  });
