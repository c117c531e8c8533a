import { useEffect, useState } from "react";

export const copiedText = "링크를 복사했어요.";
export const copyFailedText = "링크를 복사하지 못했어요. 방문 링크를 선택해 직접 복사해 주세요.";
const copyNoticeMs = 4000;

// The last copy's result, gone 4 s after it appears or changes; the same text again keeps
// its first wait, since it changes nothing.
export function useCopyNotice() {
  const [notice, setNotice] = useState<string | undefined>(undefined);

  useEffect(() => {
    if (notice === undefined) return;
    const timer = setTimeout(() => setNotice(undefined), copyNoticeMs);
    return () => clearTimeout(timer);
  }, [notice]);

  const copy = (link: string): void => {
    navigator.clipboard.writeText(link).then(
      () => setNotice(copiedText),
      () => setNotice(copyFailedText),
    );
  };
  return { notice, copy, clear: () => setNotice(undefined) };
}
