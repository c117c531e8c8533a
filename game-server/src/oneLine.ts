// Characters that would break a line of the log in two, or reach the terminal that shows it as
// a command (an escape sequence), when a text a client chose is written as it is.
const controlCharacters = /[\p{Cc}\u2028\u2029]/gu;

const named: Record<string, string> = { "\n": "\\n", "\r": "\\r", "\t": "\\t" };

// The text with each control character written as its escape ("\n", "\x1b", "\u2028").
export function oneLine(text: string): string {
  return text.replace(controlCharacters, (character) => {
    const code = character.charCodeAt(0);
    return named[character] ?? (code < 0x100 ? `\\x${code.toString(16).padStart(2, "0")}` : `\\u${code.toString(16)}`);
  });
}
