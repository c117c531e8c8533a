import { once } from "node:events";
import type { IncomingMessage } from "node:http";
import { PassThrough } from "node:stream";
import { describe, expect, it } from "vitest";
import { readJsonBody } from "../src/rest/readJsonBody";

// A request as Node hands it on: its body flows once read, and it closes as soon as it ends.
function requestWith(body: string | undefined) {
  const request = new PassThrough();
  const jobs: (() => void)[] = [];
  const read = readJsonBody(request as unknown as IncomingMessage, { add: (job) => jobs.push(job) });
  if (body === undefined) request.destroy();
  else request.end(body);
  return { request, jobs, read };
}

describe("a request body", () => {
  it.each([
    { label: "a record", body: '{"nickname":"pebble"}', read: { kind: "json", value: { nickname: "pebble" } } },
    { label: "nothing", body: "", read: { kind: "empty" } },
    { label: "a record cut short", body: '{"nickname":', read: { kind: "invalid" } },
  ])("that has all come, $label, is read as a job of its own, which its request's close does not forestall", async ({ body, read }) => {
    const sent = requestWith(body);
    await once(sent.request, "close");

    expect(sent.jobs).toHaveLength(1);
    sent.jobs[0]?.();
    expect(await sent.read).toEqual(read);
  });

  it("whose client went before it ended is read at once as neither", async () => {
    const sent = requestWith(undefined);

    expect(await sent.read).toEqual({ kind: "invalid" });
    expect(sent.jobs).toEqual([]);
  });
});
