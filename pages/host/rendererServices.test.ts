import { describe, expect, it, vi } from "vitest";
import { rendererServices } from "./rendererServices";
import { useFakeHost } from "./testing/useFakeHost";

const installFakeHost = useFakeHost();

const settle = () => new Promise((done) => setTimeout(done, 0));

describe("rendererServices", () => {
  it.each([
    { target: "overlay" as const, preference: "overlay_reduced_effects", failureReports: 1 },
    { target: "preview" as const, preference: "preview_reduced_effects", failureReports: 0 },
  ])("the $target asks its own preference and reports $failureReports failure", async (row) => {
    const fake = installFakeHost();
    fake.answer(row.preference, () => true);
    fake.answer("overlay_renderer_failed", () => null);
    const services = rendererServices(row.target);
    const values: boolean[] = [];

    services.subscribeReducedEffects((value) => values.push(value), vi.fn());
    await services.reportFailure();
    await settle();

    expect(values).toEqual([true]);
    const commands = fake.calls().map((call) => call.command);
    expect(commands.filter((command) => command.endsWith("_reduced_effects"))).toEqual([row.preference]);
    expect(commands.filter((command) => command === "overlay_renderer_failed")).toHaveLength(row.failureReports);
  });
});
