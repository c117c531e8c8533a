import { AppError } from "../../net/appError";
import { errorMessages } from "../../net/serverErrorCode";
import { tokenSchema } from "../../net/valueKinds";

const maxLinkLength = 2048;
const deepLinkProtocol = "pebblewick:";

function refuse(): never {
  throw new AppError(errorMessages.INVALID_INVITE);
}

// A visit link in the server's form (the server's origin, "/join/" and the token) or in the
// program's own deep-link form (pebblewick://join/ and the token).
export function parseInviteLink(link: string, origin: string): string {
  if (link.length > maxLinkLength) refuse();
  let url: URL;
  try {
    url = new URL(link);
  } catch {
    refuse();
  }
  const credentials = url.username !== "" || url.password !== "";
  const deepLinkPort = url.protocol === deepLinkProtocol && url.port !== "";
  if (url.search !== "" || url.hash !== "" || credentials || deepLinkPort) refuse();
  let token: string;
  if (url.protocol === deepLinkProtocol && url.host === "join") token = url.pathname.slice(1);
  else if (url.origin === new URL(origin).origin && url.pathname.startsWith("/join/")) token = url.pathname.slice(6);
  else refuse();
  const parsed = tokenSchema.safeParse(token);
  if (!parsed.success) refuse();
  return parsed.data;
}
