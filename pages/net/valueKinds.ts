import { z } from "zod";
import { utf16TextSchema } from "../game/valueKinds";

const opaqueTokenLength = 43;
const maxAccessTokenLength = 4096;

// 43 characters of unpadded base64url carry exactly 32 bytes: invite tokens, device secrets and
// resume tokens all have this form.
export const tokenSchema = z.string().regex(new RegExp(`^[A-Za-z0-9_-]{${opaqueTokenLength}}$`), {
  message: `Expected ${opaqueTokenLength} base64url characters.`,
});
export type OpaqueToken = z.infer<typeof tokenSchema>;

export const accessTokenSchema = utf16TextSchema(1, maxAccessTokenLength);

function isAbsoluteUrl(text: string): boolean {
  try {
    new URL(text);
    return true;
  } catch {
    return false;
  }
}

// The URL parser itself skips tabs and line breaks anywhere in the text, so a link that parses
// may still hold them; the record keeps the form the parser saw.
export const urlTextSchema = z
  .string()
  .trim()
  .refine(isAbsoluteUrl, { message: "Expected an absolute URL." })
  .transform((text) => text.replace(/[\t\r\n]/g, ""));
