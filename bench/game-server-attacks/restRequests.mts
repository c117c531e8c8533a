import { Agent, request } from "node:http";

// Keeps one connection open per client address, as a client that registers device after device would.
const agent = new Agent({ keepAlive: true });

// A refusal for load may come with a body that is not JSON; it is kept as it came.
function jsonOrText(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}

type Sent = { method?: string; body?: unknown; accessToken?: string };

// A request to the REST interface from `localAddress`, a POST unless told, with a JSON body or
// none: the answer's status and body.
export function restRequest(origin: string, path: string, localAddress: string, { method = "POST", body, accessToken }: Sent = {}) {
  const { hostname, port } = new URL(origin);
  const text = body === undefined ? "" : JSON.stringify(body);
  const headers: Record<string, string | number> = { "Content-Length": Buffer.byteLength(text) };
  if (body !== undefined) headers["Content-Type"] = "application/json";
  if (accessToken !== undefined) headers["Authorization"] = `Bearer ${accessToken}`;
  return new Promise<{ status: number; body: unknown }>((resolve, reject) => {
    const outgoing = request({ host: hostname, port: Number(port), path, method, localAddress, agent, headers }, (incoming) => {
      const chunks: Buffer[] = [];
      incoming.on("data", (chunk: Buffer) => chunks.push(chunk));
      incoming.on("end", () => {
        const answer = Buffer.concat(chunks).toString("utf8");
        resolve({ status: incoming.statusCode ?? 0, body: answer === "" ? undefined : jsonOrText(answer) });
      });
      incoming.on("error", reject);
    });
    outgoing.on("error", reject);
    outgoing.end(text);
  });
}
