// @vitest-environment happy-dom
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { cleanup, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { Unsubscribe } from "../../host/hostGlobal";
import type { GameServerProcess } from "../../net/testing/gameServerProcess";
import { harness } from "./testing/roomSessionHarness";
import { useRoomSession } from "./useRoomSession";

afterEach(cleanup);

// Subscriptions that count themselves, so a remount that leaves one behind shows.
function counted() {
  let active = 0;
  const subscribe = (): Promise<Unsubscribe> => {
    active += 1;
    return Promise.resolve(() => {
      active -= 1;
      return Promise.resolve();
    });
  };
  return { subscribe, active: () => active };
}

describe("useRoomSession under strict mode", () => {
  it("keeps one set of subscriptions while mounted and none after, and forgets its room queries", async () => {
    const focusListeners = counted();
    const deepLinks = counted();
    const offline = { origin: "http://127.0.0.1:9" } as GameServerProcess;
    const { services } = harness(offline, {
      onFocusChanged: focusListeners.subscribe,
      subscribeDeepLinks: deepLinks.subscribe,
      readFocusMode: () => Promise.resolve(true),
    });
    const queryClient = new QueryClient();
    queryClient.setQueryData(["room", "mine", "left over"], { id: "x" });
    const wrapper = ({ children }: { children: ReactNode }) => (
      <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>
    );
    const { result, unmount } = renderHook(() => useRoomSession(services), { wrapper, reactStrictMode: true });
    expect(result.current.connectionBusy).toBe(true);
    await waitFor(() => expect(result.current.connectionBusy).toBe(false));
    expect(result.current.focused).toBe(true);
    expect(result.current.view).toEqual({ phase: "local", members: [] });
    expect([focusListeners.active(), deepLinks.active()]).toEqual([1, 1]);

    unmount();
    expect([focusListeners.active(), deepLinks.active()]).toEqual([0, 0]);
    expect(queryClient.getQueryCache().findAll({ queryKey: ["room"] })).toEqual([]);
  });
});
