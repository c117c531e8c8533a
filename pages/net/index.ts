// The records alone, without the REST client: the game server validates with these and has no
// build-time origin.
export { nicknameSchema } from "../game/valueKinds";
export * from "./serverErrorCode";
export { tokenSchema, type OpaqueToken } from "./valueKinds";
export * from "./results";
export * from "./deviceRecords";
export * from "./realtimeRecords";
export * from "./eventPayloads";
