import { describe, expect, it } from "vitest";
import { useFakeHost } from "../host/testing/useFakeHost";
import type { DeviceCredential } from "../net";
import { AppError, errorMessage } from "../net/appError";
import { readDeviceCredential, serializeDeviceCredentialMap, writeDeviceCredential } from "./deviceCredential";

const installFakeHost = useFakeHost();

const first = "https://one.example";
const second = "http://127.0.0.1:8080";
const ana: DeviceCredential = {
  deviceId: "3f2c9a4e-8b1d-4c7a-9e2f-1a2b3c4d5e6f",
  secret: "q7Zk_3-Lm9Wx2Rv5Tn8Yp4Hs6Jd1Fg0Ba-Ce_Ui7Oo9",
};
const bo: DeviceCredential = {
  deviceId: "00000000-0000-0000-0000-000000000000",
  secret: "A".repeat(43),
};

// A host whose store holds `stored` (null: no file) and takes what is written, as the host does.
function hostStoring(stored: unknown) {
  const fake = installFakeHost();
  const store = { text: stored };
  fake.answer("credential_read", () => store.text);
  fake.answer("credential_write", (args) => {
    store.text = args.credential;
    return null;
  });
  return { fake, store, writes: () => fake.calls().filter((call) => call.command === "credential_write") };
}

describe("outside the host", () => {
  it("reads none and stores nothing", async () => {
    await expect(readDeviceCredential(first)).resolves.toBeUndefined();
    await expect(writeDeviceCredential(first, ana)).resolves.toBeUndefined();
  });
});

describe("readDeviceCredential", () => {
  it("answers none without a stored map or without the origin", async () => {
    hostStoring(null);
    await expect(readDeviceCredential(first)).resolves.toBeUndefined();
    hostStoring(JSON.stringify({ [second]: ana }));
    await expect(readDeviceCredential(first)).resolves.toBeUndefined();
  });

  it("answers the origin's credential and looks at own keys only", async () => {
    hostStoring(JSON.stringify({ [first]: ana }));
    await expect(readDeviceCredential(first)).resolves.toEqual(ana);
    await expect(readDeviceCredential("constructor")).resolves.toBeUndefined();
  });

  it.each([
    ["a number", 5],
    ["a JSON array", "[]"],
    ["JSON null", "null"],
    ["a JSON text", '"text"'],
  ])("refuses %s as the map", async (_name, stored) => {
    hostStoring(stored);
    await expect(readDeviceCredential(first)).rejects.toThrow("INVALID_CREDENTIAL");
  });

  it("passes on a parse failure and a malformed entry, but reads a valid entry beside one", async () => {
    hostStoring("{");
    await expect(readDeviceCredential(first)).rejects.toBeInstanceOf(SyntaxError);
    hostStoring(JSON.stringify({ [first]: { ...ana, extra: 1 }, [second]: bo }));
    await expect(readDeviceCredential(first)).rejects.toThrow();
    await expect(readDeviceCredential(second)).resolves.toEqual(bo);
  });

  it("passes on the host's code, so a damaged or foreign file never reads as no credential", async () => {
    const fake = installFakeHost();
    fake.answer("credential_read", () => {
      throw "CREDENTIAL_READ_FAILED";
    });
    await expect(readDeviceCredential(first)).rejects.toBe("CREDENTIAL_READ_FAILED");
    await expect(writeDeviceCredential(first, ana)).rejects.toBe("CREDENTIAL_READ_FAILED");
    expect(fake.calls().map((call) => call.command)).toEqual(["credential_read", "credential_read"]);
  });
});

describe("without an unlocked keyring", () => {
  it.each([
    {
      label: "reading",
      failing: "credential_read",
      text: "저장된 연결 정보를 열지 못했어요. 키링(Secret Service)이 잠겨 있거나, 연결 정보를 보호한 키가 키링에 없어요.",
    },
    {
      label: "storing",
      failing: "credential_write",
      text: "이 컴퓨터의 키링(Secret Service)이 없거나 잠겨 있어 연결 정보를 저장하지 못했어요.",
    },
  ])("tells the user the keyring's cause when $label fails to protect", async ({ failing, text }) => {
    const { fake } = hostStoring(null);
    fake.answer(failing, () => {
      throw "CREDENTIAL_PROTECTION_FAILED";
    });
    const failure: unknown = await writeDeviceCredential(first, ana).catch((caught: unknown) => caught);
    expect(failure).toBeInstanceOf(AppError);
    expect(errorMessage(failure)).toBe(text);
  });
});

describe("writeDeviceCredential", () => {
  it("stores the first credential as compact JSON", async () => {
    const { store } = hostStoring(null);
    await writeDeviceCredential(first, ana);
    expect(store.text).toBe(`{"${first}":{"deviceId":"${ana.deviceId}","secret":"${ana.secret}"}}`);
  });

  it("keeps the first origin first when a second is added and when the first is replaced", async () => {
    const { store } = hostStoring(null);
    await writeDeviceCredential(first, ana);
    await writeDeviceCredential(second, bo);
    await writeDeviceCredential(first, bo);
    expect(Object.keys(JSON.parse(store.text as string))).toEqual([first, second]);
    await expect(readDeviceCredential(first)).resolves.toEqual(bo);
    await expect(readDeviceCredential(second)).resolves.toEqual(bo);
  });

  it("keeps an origin named like a prototype key as a plain entry", async () => {
    const { store } = hostStoring(null);
    await writeDeviceCredential("__proto__", ana);
    await writeDeviceCredential(first, bo);
    expect(store.text).toBe(serializeDeviceCredentialMap(new Map([["__proto__", ana], [first, bo]])));
    await expect(readDeviceCredential("__proto__")).resolves.toEqual(ana);
  });

  it.each([
    ["a malformed stored entry", JSON.stringify({ [second]: { deviceId: "x", secret: "y" } }), ana],
    ["a stored map that is no object", "[]", ana],
    ["a malformed new credential", null, { ...ana, secret: "short" }],
  ])("stores nothing for %s", async (_name, stored, credential) => {
    const { writes } = hostStoring(stored);
    await expect(writeDeviceCredential(first, credential as DeviceCredential)).rejects.toThrow();
    expect(writes()).toEqual([]);
  });
});
