import { afterEach } from "vitest";
import { createFakeHost, type FakeHost } from "../fakeHost";

// Call at the top of a test file, before its own afterEach hooks: Vitest runs those hooks
// in reverse order, so a file's clean-up still reaches the fake before it is removed.
// Each call of the returned function makes the page's host a fresh fake for one test.
export function useFakeHost(): () => FakeHost {
  let uninstall: (() => void) | undefined;

  afterEach(() => {
    uninstall?.();
    uninstall = undefined;
  });

  return () => {
    const fake = createFakeHost();
    uninstall = fake.install();
    return fake;
  };
}
