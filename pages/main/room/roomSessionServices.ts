import { onCharacterPlace } from "../../host/dragRegions";
import { subscribeDeepLinks } from "../../host/deepLinks";
import { onFocusChanged, readFocusMode, setFocusMode } from "../../host/focusMode";
import { publishInvite } from "../../host/invite";
import { fetchNetworkBounds, publishNetworkState } from "../../host/networkState";
import { createInvite, fetchOwnRoom, openDeviceSession, registerDevice, revokeInvite } from "../../net/rest";
import { createRoomClient } from "../../net/room";
import { serverOrigin } from "../../net/serverOrigin";
import { readCharacterChoice, writeCharacterChoice } from "../../scene/characterChoice";
import { readDeviceCredential, writeDeviceCredential } from "../deviceCredential";
import type { RoomSessionServices } from "./roomSession";
import { checkStoredCredentialMap } from "../deviceCredential";
import { onChatDraft, onChatRequest, openChatEditor } from "../../host/chat";

// The room session as the page runs it: the host, the built-in game server and web storage.
export const roomSessionServices: RoomSessionServices = {
  origin: serverOrigin,
  rest: { registerDevice, openDeviceSession, fetchOwnRoom, createInvite, revokeInvite },
  readCredential: readDeviceCredential,
  checkCredentialMap: checkStoredCredentialMap,
  writeCredential: writeDeviceCredential,
  createClient: createRoomClient,
  fetchBounds: fetchNetworkBounds,
  publishNetworkState,
  publishInvite,
  readFocusMode,
  setFocusMode,
  onFocusChanged,
  subscribeDeepLinks,
  onChatRequest,
  onChatDraft,
  openChatEditor,
  onCharacterPlace,
  readSkin: readCharacterChoice,
  writeSkin: writeCharacterChoice,
  now: () => Date.now(),
};
