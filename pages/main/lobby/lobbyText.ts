import { nicknameSchema } from "../../game/valueKinds";
import { errorMessage } from "../../net/appError";
import type { RoomPhase } from "../room/roomSession";

export const phaseLabels: Readonly<Record<RoomPhase, string>> = {
  host: "내 공간 연결됨",
  guest: "친구 공간 방문 중",
  connecting: "공간에 연결하는 중…",
  reconnecting: "연결이 끊겨 복구하는 중… 조작을 잠시 멈췄어요.",
  local: "연결 전",
  error: "연결 끊김",
};

export const isValidNickname = (nickname: string): boolean => nicknameSchema.safeParse(nickname.trim()).success;

// A failed action's text for the user; null and undefined mean the action has not failed.
export const failureText = (error: unknown): string | undefined =>
  error === null || error === undefined ? undefined : errorMessage(error);

const expiryFormat = new Intl.DateTimeFormat("ko-KR", { dateStyle: "medium", timeStyle: "short" });
export const expiryText = (expiresAt: number): string => `${expiryFormat.format(expiresAt)}에 만료돼요.`;
