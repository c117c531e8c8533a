// Counts the WebSocket frames in a client's bytes as they are read, before the WebSocket layer
// gets round to them: under load it takes one message of a connection at a time, and answers
// pings itself, so a count kept there would see a flood at the server's pace, not the client's.
// Only the headers are read; a frame is counted as its header completes, so one whose payload is
// still coming counts at once. Nothing is checked: the WebSocket layer refuses what is malformed.
//
// Every chunk is counted to its end, however many frames it holds: a count that stopped early
// would leave the counter inside a frame, and every later frame of the connection misread. A frame
// whose payload is longer than `largestPayload` is told of as soon as its header is in.
// `onHeader` is told the first byte of each header (its final bit and opcode).
export function createFrameCounter(largestPayload = Infinity, onHeader: (first: number) => void = () => undefined) {
  // A header cut between two chunks, kept until it is whole (at most 14 bytes).
  let partial = new Uint8Array(0);
  // The bytes of the current payload still to come.
  let payloadLeft = 0;
  let oversized = false;

  function count(chunk: Uint8Array): number {
    let bytes = chunk;
    if (partial.length > 0) {
      bytes = new Uint8Array(partial.length + chunk.length);
      bytes.set(partial);
      bytes.set(chunk, partial.length);
      partial = new Uint8Array(0);
    }
    let frames = 0;
    let index = 0;
    while (index < bytes.length) {
      if (payloadLeft > 0) {
        const skipped = Math.min(payloadLeft, bytes.length - index);
        payloadLeft -= skipped;
        index += skipped;
        continue;
      }
      const length = headerLength(bytes, index);
      if (length === undefined || index + length > bytes.length) {
        partial = bytes.slice(index);
        break;
      }
      payloadLeft = payloadLength(bytes, index);
      oversized ||= payloadLeft > largestPayload;
      onHeader(bytes[index] ?? 0);
      index += length;
      frames += 1;
    }
    return frames;
  }

  return { count, oversized: () => oversized };
}

// 2 bytes, then 2 or 8 of an extended length, then 4 of the mask.
function headerLength(bytes: Uint8Array, at: number): number | undefined {
  const second = bytes[at + 1];
  if (second === undefined) return undefined;
  const lengthCode = second & 0x7f;
  const extended = lengthCode === 126 ? 2 : lengthCode === 127 ? 8 : 0;
  return 2 + extended + ((second & 0x80) !== 0 ? 4 : 0);
}

// A length past what a number holds exactly is one no connection will send before it is closed.
function payloadLength(bytes: Uint8Array, at: number): number {
  const lengthCode = (bytes[at + 1] ?? 0) & 0x7f;
  if (lengthCode < 126) return lengthCode;
  let length = 0;
  for (let byte = at + 2; byte < at + (lengthCode === 126 ? 4 : 10); byte += 1) length = length * 256 + (bytes[byte] ?? 0);
  return length;
}
