import { describe, expect, it, vi } from "vitest";
import { ana, snapshot, worldB } from "../game/testing/snapshots";
import {
  fetchNetworkBounds,
  publishNetworkState,
  subscribeNetworkState,
  type NetworkStateRecordInput,
} from "./networkState";
import { useFakeHost } from "./testing/useFakeHost";

const installFakeHost = useFakeHost();

const local: NetworkStateRecordInput = { mode: "local", snapshot: null };
const hosting: NetworkStateRecordInput = { mode: "host", snapshot: snapshot(), playerId: ana };
const hostingNewWorld: NetworkStateRecordInput = {
  mode: "host",
  snapshot: snapshot({ worldId: worldB }),
  playerId: ana,
};

describe("outside the host", () => {
  it("publishes nothing, delivers nothing and answers the browser's bounds", async () => {
    await expect(publishNetworkState(hosting)).resolves.toBeUndefined();
    const listener = vi.fn();
    const unsubscribe = await subscribeNetworkState(listener);
    await expect(unsubscribe()).resolves.toBeUndefined();
    expect(listener).not.toHaveBeenCalled();
    await expect(fetchNetworkBounds()).resolves.toEqual({ width: 1280, height: 720 });
  });
});

describe("publishNetworkState", () => {
  it("sends the record as the argument object", async () => {
    const fake = installFakeHost();
    fake.answer("network_publish", () => null);

    await publishNetworkState(hosting);

    expect(fake.calls()).toEqual([{ command: "network_publish", args: hosting }]);
  });

  it.each([
    { label: "an extra key", record: { ...local, room: 1 } },
    { label: "an unknown mode", record: { mode: "visiting", snapshot: null } },
    { label: "a missing snapshot", record: { mode: "local" } },
    { label: "a playerId that is no uuid", record: { ...local, playerId: "me" } },
    { label: "a snapshot of version 3", record: { mode: "host", snapshot: { ...snapshot(), version: 3 } } },
  ])("refuses $label before anything is sent", async ({ record }) => {
    const fake = installFakeHost();
    fake.answer("network_publish", () => null);

    await expect(publishNetworkState(record as NetworkStateRecordInput)).rejects.toThrow();

    expect(fake.calls()).toEqual([]);
  });

  it("rejects with the host's ErrorCode", async () => {
    const fake = installFakeHost();
    fake.refuse("network_publish", "INVALID_NETWORK_STATE");
    await expect(publishNetworkState(local)).rejects.toBe("INVALID_NETWORK_STATE");
  });
});

describe("subscribeNetworkState", () => {
  it("delivers the stored record, then every event", async () => {
    const fake = installFakeHost();
    fake.answer("network_read", () => JSON.stringify(hosting));
    const listener = vi.fn();

    await subscribeNetworkState(listener);
    fake.emit("network-world", JSON.stringify(hostingNewWorld));

    expect(listener.mock.calls.map(([record]) => record.snapshot?.worldId)).toEqual([
      snapshot().worldId,
      worldB,
    ]);
  });

  it("drops a read that an event overtook", async () => {
    const fake = installFakeHost();
    fake.answer("network_read", () => JSON.stringify(hosting));
    fake.hold();
    const listener = vi.fn();

    const subscribed = subscribeNetworkState(listener);
    await Promise.resolve();
    fake.emit("network-world", JSON.stringify(hostingNewWorld));
    fake.release();
    await subscribed;

    expect(listener).toHaveBeenCalledTimes(1);
    expect(listener.mock.calls[0]?.[0].snapshot?.worldId).toBe(worldB);
  });

  it.each([
    { label: "a payload that is no text", payload: { mode: "local", snapshot: null }, error: "INVALID_NETWORK_STATE" },
    { label: "a record with an extra key", payload: JSON.stringify({ ...local, extra: 1 }), error: "unrecognized_key" },
  ])("throws on $label", async ({ payload, error }) => {
    const fake = installFakeHost();
    fake.answer("network_read", () => JSON.stringify(local));
    const listener = vi.fn();
    await subscribeNetworkState(listener);

    expect(() => fake.emit("network-world", payload)).toThrow(error);
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it.each([
    {
      label: "a failed read",
      answer: (): unknown => Promise.reject("NETWORK_STATE_FAILED"),
      failure: "NETWORK_STATE_FAILED",
    },
    { label: "a read that is no text", answer: (): unknown => null, failure: "INVALID_NETWORK_STATE" },
  ])("stops listening and passes on $label", async ({ answer, failure }) => {
    const fake = installFakeHost();
    fake.answer("network_read", answer);

    const subscribed = subscribeNetworkState(vi.fn());

    await expect(subscribed).rejects.toSatisfy(
      (rejection: unknown) => rejection === failure || (rejection instanceof Error && rejection.message === failure),
    );
    expect(fake.listenerCount("network-world")).toBe(0);
  });
});

describe("fetchNetworkBounds", () => {
  it("answers the monitor's logical size", async () => {
    const fake = installFakeHost();
    fake.answer("network_bounds", () => [1706.6666666666667, 960]);
    await expect(fetchNetworkBounds()).resolves.toEqual({ width: 1706.6666666666667, height: 960 });
  });

  it.each([
    { label: "three numbers", answer: [1920, 1080, 1], error: "INVALID_BOUNDS" },
    { label: "an object", answer: { width: 1920, height: 1080 }, error: "INVALID_BOUNDS" },
    { label: "a monitor below the smallest arena", answer: [300, 1080], error: ">=320" },
  ])("refuses $label", async ({ answer, error }) => {
    const fake = installFakeHost();
    fake.answer("network_bounds", () => answer);
    await expect(fetchNetworkBounds()).rejects.toThrow(error);
  });
});
