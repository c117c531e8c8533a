// The status of every HTTP answer in a stream of pipelined answers read in chunks, a status line
// split between two chunks included.
const statusLine = /HTTP\/1\.1 (\d{3}) /g;
// The longest piece of a status line that a chunk can end in without holding all of it.
const carried = "HTTP/1.1 200 ".length - 1;

export function createStatusCounts() {
  const counts = new Map<number, number>();
  let carry = "";
  return {
    take(chunk: Buffer): void {
      const text = carry + chunk.toString("latin1");
      let end = 0;
      for (const match of text.matchAll(statusLine)) {
        const status = Number(match[1]);
        counts.set(status, (counts.get(status) ?? 0) + 1);
        end = (match.index ?? 0) + match[0].length;
      }
      carry = text.slice(Math.max(end, text.length - carried));
    },
    // How many answers had a status that `wanted` accepts.
    count: (wanted: (status: number) => boolean) => [...counts].reduce((sum, [status, count]) => sum + (wanted(status) ? count : 0), 0),
  };
}
