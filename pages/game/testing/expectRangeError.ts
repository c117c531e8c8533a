import { expect } from "vitest";

// Checks the kind and the whole message: callers tell failures apart by text.
export function expectRangeError(action: () => unknown, message: string): void {
  let thrown: unknown;
  try {
    action();
  } catch (error) {
    thrown = error;
  }
  expect(thrown).toBeInstanceOf(RangeError);
  expect((thrown as Error).message).toBe(message);
}
