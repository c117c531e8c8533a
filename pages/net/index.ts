export { nicknameSchema } from "../game/valueKinds";
export * from "./serverErrorCode";
export { tokenSchema, type OpaqueToken } from "./valueKinds";
export * from "./results";
export * from "./deviceRecords";
export * from "./realtimeRecords";
export * from "./eventPayloads";
