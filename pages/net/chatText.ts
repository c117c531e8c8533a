import { maxChatTextLength } from "../game/limits";

const isHighSurrogate = (unit: number) => unit >= 0xd800 && unit <= 0xdbff;

// A cut inside a surrogate pair would leave half a character, which a server may refuse as
// malformed text; the whole character is dropped instead.
export function cutChatText(text: string): string {
  if (text.length <= maxChatTextLength) return text;
  const end = isHighSurrogate(text.charCodeAt(maxChatTextLength - 1)) ? maxChatTextLength - 1 : maxChatTextLength;
  return text.slice(0, end);
}
