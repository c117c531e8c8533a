import type { Socket } from "node:net";

const statusLine = (status: string) => `HTTP/1.1 ${status}\r\nContent-Length: 0\r\nConnection: close\r\n\r\n`;

// What a request or an upgrade with more headers than any client of the server sends is told.
export const headerFieldsTooLarge = statusLine("431 Request Header Fields Too Large");

// Whether an answer to a request is being written, which a status line now would corrupt.
function answering(socket: Socket): boolean {
  return (socket as Socket & { _httpMessage?: { headersSent: boolean } })._httpMessage?.headersSent === true;
}

// What Node itself answers a request it could not read, before its connection closes.
export function answerUnreadable(error: NodeJS.ErrnoException, socket: Socket): void {
  const status =
    error.code === "HPE_HEADER_OVERFLOW"
      ? "431 Request Header Fields Too Large"
      : error.code === "HPE_CHUNK_EXTENSIONS_OVERFLOW"
        ? "413 Payload Too Large"
        : "400 Bad Request";
  if (socket.writable && !answering(socket)) socket.write(statusLine(status));
  socket.destroy();
}

// Ends a connection whose request did not all come in time, as Node itself would: a request
// answered before its body came needs no second answer.
export function answerOverdue(socket: Socket): void {
  if (socket.destroyed) return;
  if (answering(socket)) socket.destroy();
  else socket.end(statusLine("408 Request Timeout"), () => socket.destroy());
}
