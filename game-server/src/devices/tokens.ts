import { createHash, randomBytes, timingSafeEqual } from "node:crypto";

// 32 random bytes in unpadded base64url: the 43-character opaque token of every secret,
// access token, invite and resume token.
export function newOpaqueToken(): string {
  return randomBytes(32).toString("base64url");
}

// Compares digests so neither the length nor the first differing byte of a secret leaks
// through the time the comparison takes.
export function sameSecret(given: string, expected: string): boolean {
  return matchesDigest(given, secretDigest(expected));
}

export function matchesDigest(given: string, expectedDigest: Buffer): boolean {
  return timingSafeEqual(secretDigest(given), expectedDigest);
}

// The secrets are random and long, so a plain digest is all a stored copy needs to be useless
// to whoever reads it.
export function secretDigest(text: string): Buffer {
  return createHash("sha256").update(text, "utf8").digest();
}
