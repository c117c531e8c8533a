// The origin is compared as text with the credential store's keys and with invite links, so it
// must be written exactly as the URL parser writes an origin: scheme, host and a port other than
// the default, with no path and no trailing slash.
export function checkServerOrigin(text: string): string {
  let url: URL | undefined;
  try {
    url = new URL(text);
  } catch {
    url = undefined;
  }
  const webScheme = url?.protocol === "http:" || url?.protocol === "https:";
  if (url === undefined || !webScheme || url.origin !== text) {
    throw new Error(
      `서버 주소 설정(PEBBLEWICK_SERVER_ORIGIN, config/server-origin)이 올바르지 않습니다: ${JSON.stringify(text)}. ` +
        "경로와 끝의 빗금 없이 http:// 또는 https:// 로 시작하는 origin이어야 합니다.",
    );
  }
  return text;
}
