// Counts the WebSocket frames in a client's bytes as they are read, before the WebSocket layer
// gets round to them: under load it takes one message of a connection at a time, and answers
// pings itself, so a count kept there would see a flood at the server's pace, not the client's.
// Only the headers are read; a frame is counted as its header completes, so one whose payload is
// still coming counts at once. Nothing is checked: the WebSocket layer refuses what is malformed.
export function createFrameCounter(): (chunk: Uint8Array) => number {
  // The header read so far (at most 14 bytes), and the bytes of the current payload still to come.
  const header: number[] = [];
  let payloadLeft = 0;

  return (chunk) => {
    let frames = 0;
    let index = 0;
    while (index < chunk.length) {
      if (payloadLeft > 0) {
        const skipped = Math.min(payloadLeft, chunk.length - index);
        payloadLeft -= skipped;
        index += skipped;
        continue;
      }
      header.push(chunk[index] ?? 0);
      index += 1;
      const length = headerLength(header);
      if (length === undefined || header.length < length) continue;
      payloadLeft = payloadLength(header);
      header.length = 0;
      frames += 1;
    }
    return frames;
  };
}

// 2 bytes, then 2 or 8 of an extended length, then 4 of the mask.
function headerLength(header: readonly number[]): number | undefined {
  const second = header[1];
  if (second === undefined) return undefined;
  const lengthCode = second & 0x7f;
  const extended = lengthCode === 126 ? 2 : lengthCode === 127 ? 8 : 0;
  return 2 + extended + ((second & 0x80) !== 0 ? 4 : 0);
}

// A length past what a number holds exactly is one no connection will send before it is closed.
function payloadLength(header: readonly number[]): number {
  const lengthCode = (header[1] ?? 0) & 0x7f;
  if (lengthCode < 126) return lengthCode;
  const bytes = header.slice(2, lengthCode === 126 ? 4 : 10);
  return bytes.reduce((total, byte) => total * 256 + byte, 0);
}
