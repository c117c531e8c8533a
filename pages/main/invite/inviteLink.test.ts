import fc from "fast-check";
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { AppError } from "../../net/appError";
import { tokenSchema } from "../../net/valueKinds";
import { errorMessages } from "../../net/serverErrorCode";
import { parseInviteLink } from "./inviteLink";

type SharedLinkRow = { name: string; link: string; host: boolean; pageToken: string | null };

// The host's rules differ (no origin, no deep-link form); its tests read the same table.
const shared = JSON.parse(
  readFileSync(new URL("../../../tests/fixtures/invite-links.json", import.meta.url), "utf8"),
) as { serverOrigin: string; links: SharedLinkRow[] };

const origin = "https://pebblewick.example";
const token = "q7Zk_3-Lm9Wx2Rv5Tn8Yp4Hs6Jd1Fg0Ba-Ce_Ui7Oo9";

describe("parseInviteLink", () => {
  it.each(shared.links)("answers the shared table: $name", ({ link, pageToken }) => {
    if (pageToken === null) {
      expect(() => parseInviteLink(link, shared.serverOrigin)).toThrow(errorMessages.INVALID_INVITE);
    } else {
      expect(parseInviteLink(link, shared.serverOrigin)).toBe(pageToken);
    }
  });

  it.each([`${origin}/join/${token}`, `pebblewick://join/${token}`, `${origin}:443/join/${token}`])(
    "takes the token from %s",
    (link) => {
      expect(parseInviteLink(link, origin)).toBe(token);
    },
  );

  it.each([
    `http://pebblewick.example/join/${token}`,
    `https://other.example/join/${token}`,
    `${origin}/join/${token}/`,
    `${origin}/join/${token.slice(1)}`,
    `${origin}/join/${token}?x=1`,
    `${origin}/visit/${token}`,
    `pebblewick://visit/${token}`,
    `pebblewick://join/${token}#x`,
    `https://ana:pw@pebblewick.example/join/${token}`,
    `pebblewick://ana@join/${token}`,
    `pebblewick://join:8080/${token}`,
    "not a link",
    `${origin}/join/${token}`.padEnd(2049, "a"),
  ])("refuses %s", (link) => {
    expect(() => parseInviteLink(link, origin)).toThrow(errorMessages.INVALID_INVITE);
  });

  it("answers any text with a valid token or the invite failure", () => {
    const links = fc.oneof(
      fc.string(),
      fc.string().map((tail) => `${origin}/join/${tail}`),
      fc.string().map((tail) => `pebblewick://join/${tail}`),
    );
    fc.assert(
      fc.property(links, (link) => {
        try {
          expect(tokenSchema.safeParse(parseInviteLink(link, origin)).success).toBe(true);
        } catch (failure) {
          expect(failure).toBeInstanceOf(AppError);
        }
      }),
    );
  });
});
