import { readCredentialText } from "../../host/credential";
import { deviceCredentialSchema } from "../../net/deviceRecords";
import { INVALID_CREDENTIAL } from "../deviceCredential";

// A registration is stored right after the server made it; if the stored map could not take it,
// the server would keep a device nobody can use. So the whole map is checked before registering.
export async function checkStoredCredentialMap(): Promise<void> {
  const text = await readCredentialText();
  if (text === null) return;
  if (typeof text !== "string") throw new Error(INVALID_CREDENTIAL);
  const parsed: unknown = JSON.parse(text);
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) throw new Error(INVALID_CREDENTIAL);
  for (const value of Object.values(parsed)) deviceCredentialSchema.parse(value);
}
