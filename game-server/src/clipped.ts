// Text a client chose, as the log shows it: a request target may be as long as Node reads a
// request's head (16 KiB), which a line a request would write at the rate the server answers.
export const shownCharacters = 200;

// The text itself when it is short, else its start and how long it was.
export function clipped(text: string, limit = shownCharacters): string {
  if (text.length <= limit) return text;
  // Never half a character whose code takes two units.
  const end = /[\uD800-\uDBFF]/.test(text.charAt(limit - 1)) ? limit - 1 : limit;
  return `${text.slice(0, end)}… (${text.length} characters)`;
}

// The text cut so that it is `bound` characters at the most, what says it was cut included.
export function clippedWithin(text: string, bound: number): string {
  if (text.length <= bound) return text;
  return clipped(text, bound - clipped(text, 0).length);
}
