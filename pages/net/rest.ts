import { createRequestJson } from "./requestJson";
import { createRestClient } from "./restClient";
import { serverOrigin } from "./serverOrigin";

export const requestJson = createRequestJson(serverOrigin);

export const { registerDevice, openDeviceSession, fetchOwnRoom, createInvite, revokeInvite } =
  createRestClient(requestJson);
