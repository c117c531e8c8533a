import { describe, expect, it } from "vitest";
import { publishInvite } from "./invite";
import { useFakeHost } from "./testing/useFakeHost";

const installFakeHost = useFakeHost();
const link = "https://pebblewick.example/join/q7Zk_3-Lm9Wx2Rv5Tn8Yp4Hs6Jd1Fg0Ba-Ce_Ui7Oo9";

describe("publishInvite", () => {
  it("does nothing outside the host", async () => {
    await expect(publishInvite(link)).resolves.toBeUndefined();
  });

  it("sends the link or null and passes a refusal on as its code", async () => {
    const fake = installFakeHost();
    fake.answer("invite_publish", () => null);
    await publishInvite(link);
    await publishInvite(null);
    expect(fake.calls()).toEqual([
      { command: "invite_publish", args: { link } },
      { command: "invite_publish", args: { link: null } },
    ]);
    fake.refuse("invite_publish", "INVALID_INVITE");
    await expect(publishInvite("x")).rejects.toBe("INVALID_INVITE");
  });
});
