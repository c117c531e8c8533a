import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState, useSyncExternalStore } from "react";
import type { SkinId } from "../../game/skinId";
import type { LocalInputCommand } from "../../host/localGame";
import { AppError } from "../../net/appError";
import type { RoomInvite } from "../../net/deviceRecords";
import { errorMessages } from "../../net/serverErrorCode";
import { createRoomSession, type RoomSessionServices, type StartOptions } from "./roomSession";
import { roomSessionServices } from "./roomSessionServices";

export type JoinRequest = StartOptions & { readonly link: string };
export type ProfileRequest = { readonly nickname?: string; readonly skin?: SkinId };

// The page's one owner of the online room: the controller lives as long as the component, and
// the lobby reads each action's running and failure state from its mutation.
export function useRoomSession(services: RoomSessionServices = roomSessionServices) {
  const [controller] = useState(() => createRoomSession(services));
  const state = useSyncExternalStore(controller.onChange, controller.getState);
  const queryClient = useQueryClient();

  useEffect(() => {
    controller.mount();
    return () => {
      controller.unmount();
      queryClient.removeQueries({ queryKey: ["room"] });
    };
  }, [controller, queryClient]);

  const room = useQuery({
    queryKey: ["room", "mine", services.origin, state.deviceId ?? "pending"],
    queryFn: ({ signal }) => {
      const { session } = controller.getState();
      if (session === undefined) throw new AppError(errorMessages.UNAUTHORIZED);
      return services.rest.fetchOwnRoom(session, signal);
    },
    enabled: state.deviceId !== undefined,
    retry: false,
    staleTime: Infinity,
  });

  const connect = useMutation<void, unknown, StartOptions>({ mutationFn: (options) => controller.connect(options) });
  const join = useMutation<void, unknown, JoinRequest>({
    mutationFn: ({ link, ...options }) => controller.join(link, options),
  });
  const returning = useMutation<void, unknown, void>({ mutationFn: () => controller.returning() });
  const invite = useMutation<RoomInvite, unknown, void>({ mutationFn: () => controller.invite() });
  const revoke = useMutation<void, unknown, void>({ mutationFn: () => controller.revoke() });
  // One scope: switches reach the host one after another, in the order asked for.
  const focus = useMutation<void, unknown, boolean>({
    scope: { id: "focus-mode" },
    mutationFn: (value) => controller.focus(value),
  });
  const kick = useMutation<void, unknown, string>({ mutationFn: (playerId) => controller.kick(playerId) });
  const clearVisitors = useMutation<void, unknown, void>({ mutationFn: () => controller.clearVisitors() });
  const profile = useMutation<void, unknown, ProfileRequest>({ mutationFn: (change) => controller.profile(change) });
  const disconnecting = useMutation<void, unknown, void>({ mutationFn: () => controller.disconnect() });

  const phase = state.view.phase;
  const connectionBusy =
    !state.ready ||
    phase === "connecting" ||
    phase === "reconnecting" ||
    connect.isPending ||
    join.isPending ||
    returning.isPending ||
    disconnecting.isPending;

  return {
    view: state.view,
    room,
    connect,
    join,
    returning,
    // The link shown is the controller's: connecting creates one without the invite action.
    invite: { ...invite, data: state.invite },
    revoke,
    focus,
    kick,
    clearVisitors,
    profile,
    focused: state.focused,
    skin: state.skin,
    nickname: controller.nickname(),
    savedNickname: state.savedNickname,
    self: controller.self(),
    connectionBusy,
    disconnect: controller.disconnect,
    disconnecting,
    input: (command: LocalInputCommand) => controller.input(command),
    subscribe: controller.subscribe,
  };
}

export type RoomSessionHook = ReturnType<typeof useRoomSession>;
