import type { DeviceSession } from "./deviceRecords";

// A session with a minute or less left is renewed before a request offers its token, so that no
// token expires on its way to the server. A connection coming back to its room is the exception:
// the server lets a token that lapsed during the visit bring it back, so it offers the token held.
const renewalMarginMs = 60_000;

export function needsRenewal(session: DeviceSession, now: number): boolean {
  return session.expiresAt - now <= renewalMarginMs;
}
