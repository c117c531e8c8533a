export type Device = { id: string; nickname: string };

// The secret itself is handed out once, at registration, and never kept.
export type StoredDevice = Device & { secretDigest: Buffer };
