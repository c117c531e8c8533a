import { describe, expect, it, vi } from "vitest";
import type { DragRegion } from "../host/dragRegions";
import { createRegionSender } from "./regionSender";

function region(id: string, left = 0): DragRegion {
  return [id, left, 0, left + 10, 10];
}

// A bridge whose answers arrive only when the test settles them, oldest first.
function slowBridge() {
  const sent: (readonly DragRegion[])[] = [];
  const answers: { resolve: () => void; reject: (error: unknown) => void }[] = [];
  const send = (regions: readonly DragRegion[]) =>
    new Promise<void>((resolve, reject) => {
      sent.push(regions);
      answers.push({ resolve, reject });
    });
  const settle = async (outcome: "resolve" | "reject" = "resolve", error: unknown = "DRAG_UNAVAILABLE") => {
    const answer = answers.shift();
    if (outcome === "resolve") answer?.resolve();
    else answer?.reject(error);
    await Promise.resolve();
    await Promise.resolve();
  };
  return { sent, send, settle, open: () => answers.length };
}

describe("createRegionSender", () => {
  it("keeps one call in flight and only the newest waiting list", async () => {
    const bridge = slowBridge();
    const sender = createRegionSender(bridge.send, vi.fn());
    sender.submit([region("a")]);
    for (let left = 1; left <= 50; left += 1) sender.submit([region("a", left)]);
    expect(bridge.open()).toBe(1);

    await bridge.settle();
    await bridge.settle();

    expect(bridge.sent).toEqual([[region("a")], [region("a", 50)]]);
    expect(bridge.open()).toBe(0);
  });

  it.each([
    { label: "the list the host already holds", steps: [[region("a")], "settle", [region("a")]], sent: [[region("a")]] },
    {
      label: "a waiting list when the in-flight list comes back",
      steps: [[region("a")], [region("b")], [region("a")], "settle"],
      sent: [[region("a")]],
    },
    { label: "a repeated empty list", steps: [[], [], "settle", []], sent: [[]] },
  ] as const)("skips $label", async ({ steps, sent }) => {
    const bridge = slowBridge();
    const sender = createRegionSender(bridge.send, vi.fn());
    for (const step of steps) {
      if (step === "settle") await bridge.settle();
      else sender.submit(step);
    }
    await bridge.settle();
    expect(bridge.sent).toEqual(sent);
  });

  it("reports a refusal and sends the same list again afterwards", async () => {
    const bridge = slowBridge();
    const onFailure = vi.fn();
    const sender = createRegionSender(bridge.send, onFailure);
    sender.submit([region("a")]);
    await bridge.settle("reject", "DRAG_GEOMETRY_FAILED");
    sender.submit([region("a")]);

    expect(onFailure).toHaveBeenCalledWith("DRAG_GEOMETRY_FAILED");
    expect(bridge.sent).toEqual([[region("a")], [region("a")]]);
  });

  it("goes on with the waiting list after a refusal", async () => {
    const bridge = slowBridge();
    const sender = createRegionSender(bridge.send, vi.fn());
    sender.submit([region("a")]);
    sender.submit([region("b")]);
    await bridge.settle("reject");
    expect(bridge.sent).toEqual([[region("a")], [region("b")]]);
  });

  it("drops the waiting list and stays silent once stopped", async () => {
    const bridge = slowBridge();
    const onFailure = vi.fn();
    const sender = createRegionSender(bridge.send, onFailure);
    sender.submit([region("a")]);
    sender.submit([region("b")]);
    sender.stop();
    sender.submit([region("c")]);
    await bridge.settle("reject");

    expect(bridge.sent).toEqual([[region("a")]]);
    expect(onFailure).not.toHaveBeenCalled();
  });
});
