export const maxPlayers = 6;
export const maxProjectiles = 32;
export const maxEffects = 64;
export const maxHitPoints = 50;
export const maxChatLines = 6;
export const maxMembers = 6;

export const maxCoordinate = 100_000;
export const maxRuleValue = 100_000;

export const minBoundsWidth = 320;
export const minBoundsHeight = 200;
export const maxBoundsSide = 16_384;

export const maxProjectileIdLength = 160;
export const maxEffectIdLength = 200;
export const maxChatTextLength = 50;
export const minNicknameLength = 1;
export const maxNicknameLength = 24;
