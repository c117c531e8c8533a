import { createHash, randomBytes, timingSafeEqual } from "node:crypto";

// 32 random bytes in unpadded base64url: the 43-character opaque token of every secret,
// access token, invite and resume token.
export function newOpaqueToken(): string {
  return randomBytes(32).toString("base64url");
}

// Compares digests so neither the length nor the first differing byte of a secret leaks
// through the time the comparison takes.
export function sameSecret(given: string, expected: string): boolean {
  return timingSafeEqual(digest(given), digest(expected));
}

function digest(text: string): Buffer {
  return createHash("sha256").update(text, "utf8").digest();
}
