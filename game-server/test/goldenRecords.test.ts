import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { connect, register, testServer } from "./support/harness";

// The pages' golden cases of every record a client sends: the server must refuse exactly the
// refused ones as invalid input, whatever else it may answer to the accepted ones.
const fixtureDirectory = new URL("../../tests/fixtures/server-records/", import.meta.url);

type Case = { name: string; value: unknown };
type Fixture = { record: string; accepted: Case[]; refused: Case[] };

const eventOfRecord: Record<string, string> = {
  "host-request": "room:host",
  "join-request": "visit:join",
  "resume-request": "visit:resume",
  "visit-leave": "visit:leave",
  "player-input": "player:input",
  "player-action": "player:action",
  "player-mode": "player:mode",
  "player-position": "player:position",
  "player-chat": "player:chat",
  "profile-update": "player:profile",
  "room-focus": "room:focus",
  "visit-kick": "visit:kick",
  "visit-clear": "visit:clear",
};

function cases(file: string) {
  const fixture = JSON.parse(readFileSync(new URL(`${file}.json`, fixtureDirectory), "utf8")) as Fixture;
  return [
    ...fixture.accepted.map((entry) => ({ ...entry, refused: false })),
    ...fixture.refused.map((entry) => ({ ...entry, refused: true })),
  ];
}

describe.each(Object.entries(eventOfRecord))("the golden cases of %s", (file, event) => {
  it.each(cases(file))(`${event}: $name`, async ({ value, refused }) => {
    const server = await testServer();
    const device = await register(server);
    const client = await connect(server, device.accessToken);
    const answer = await client.ack(event, value);
    expect(answer.code === "INVALID_INPUT").toBe(refused);
  });
});

describe.each([
  { file: "registration-request", path: "/v1/devices", acceptedStatus: 201 },
  { file: "device-credential", path: "/v1/devices/session", acceptedStatus: 401 },
])("the golden cases of $file", ({ file, path, acceptedStatus }) => {
  it.each(cases(file))(`POST ${path}: $name`, async ({ value, refused }) => {
    const server = await testServer();
    const response = await fetch(`${server.origin}${path}`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(value),
    });
    expect(response.status).toBe(refused ? 400 : acceptedStatus);
  });
});
