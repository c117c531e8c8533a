import { readdirSync, readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import type { z } from "zod";
import * as records from "./index";

// The golden cases are shared with the game server, which checks what it receives against the
// same validators: one table says what both sides accept.
const fixtureDirectory = new URL("../../tests/fixtures/server-records/", import.meta.url);

const validators: Record<string, z.ZodType> = {
  ErrorResult: records.errorResultSchema,
  OkResult: records.okResultSchema,
  AckResult: records.ackResultSchema,
  RegistrationRequest: records.registrationRequestSchema,
  DeviceCredential: records.deviceCredentialSchema,
  DeviceSession: records.deviceSessionSchema,
  DeviceRegistration: records.deviceRegistrationSchema,
  OwnRoom: records.ownRoomSchema,
  RoomInvite: records.roomInviteSchema,
  ConnectionAuth: records.connectionAuthSchema,
  HostRequest: records.hostRequestSchema,
  JoinRequest: records.joinRequestSchema,
  ResumeRequest: records.resumeRequestSchema,
  EnterResult: records.enterResultSchema,
  ProfileUpdate: records.profileUpdateSchema,
  RoomProfiles: records.roomProfilesSchema,
  ServerFeatures: records.serverFeaturesSchema,
  VisitLeave: records.visitLeaveSchema,
  PlayerInput: records.playerInputSchema,
  PlayerAction: records.playerActionSchema,
  PlayerMode: records.playerModeSchema,
  PlayerPosition: records.playerPositionSchema,
  PlayerChat: records.playerChatSchema,
  RoomFocus: records.roomFocusSchema,
  VisitKick: records.visitKickSchema,
  VisitClear: records.visitClearSchema,
};

type Case = { name: string; value: unknown; parsed?: unknown };
type Fixture = { record: string; accepted: Case[]; refused: Case[] };

const fixtures: Fixture[] = readdirSync(fixtureDirectory)
  .filter((file) => file.endsWith(".json"))
  .map((file) => JSON.parse(readFileSync(new URL(file, fixtureDirectory), "utf8")) as Fixture);

function validatorOf(record: string): z.ZodType {
  const validator = validators[record];
  if (validator === undefined) throw new Error(`no validator for ${record}`);
  return validator;
}

const accepted = fixtures.flatMap(({ record, accepted }) => accepted.map((item) => ({ record, ...item })));
const refused = fixtures.flatMap(({ record, refused }) => refused.map((item) => ({ record, ...item })));

describe("server records", () => {
  it("have one fixture file each", () => {
    expect(fixtures.map(({ record }) => record).sort()).toEqual(Object.keys(validators).sort());
  });

  it.each(accepted)("$record accepts $name", ({ record, value, parsed }) => {
    const before = structuredClone(value);
    const result = validatorOf(record).safeParse(value);
    expect(result.error).toBeUndefined();
    expect(result.data).toEqual(parsed ?? value);
    expect(value).toEqual(before);
  });

  it.each(refused)("$record refuses $name", ({ record, value }) => {
    const before = structuredClone(value);
    expect(validatorOf(record).safeParse(value).success).toBe(false);
    expect(value).toEqual(before);
  });
});

describe("errorMessages", () => {
  it("has a sentence for every code and nothing else", () => {
    expect(Object.keys(records.errorMessages)).toEqual([...records.serverErrorCodes]);
    expect(records.errorMessages.UNAUTHORIZED).toBe("기기를 인증하지 못했어요. 내 공간에 다시 연결해 주세요.");
    expect(records.errorMessages.INTERNAL_ERROR).toBe("요청을 처리하지 못했어요. 잠시 후 다시 시도해 주세요.");
  });
});
