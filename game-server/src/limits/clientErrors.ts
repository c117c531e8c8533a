import type { Socket } from "node:net";

const statusLine = (status: string) => `HTTP/1.1 ${status}\r\nContent-Length: 0\r\nConnection: close\r\n\r\n`;

// What Node itself answers a request it could not read, before its connection closes.
export function answerUnreadable(error: NodeJS.ErrnoException, socket: Socket): void {
  const status =
    error.code === "HPE_HEADER_OVERFLOW"
      ? "431 Request Header Fields Too Large"
      : error.code === "HPE_CHUNK_EXTENSIONS_OVERFLOW"
        ? "413 Payload Too Large"
        : "400 Bad Request";
  // Unless an answer to an earlier request is being written, which this would corrupt.
  const answering = (socket as Socket & { _httpMessage?: { headersSent: boolean } })._httpMessage;
  if (socket.writable && answering?.headersSent !== true) socket.write(statusLine(status));
  socket.destroy();
}

// Ends a connection whose request did not all come in time, as Node itself would.
export function answerOverdue(socket: Socket): void {
  if (socket.destroyed) return;
  socket.end(statusLine("408 Request Timeout"), () => socket.destroy());
}
