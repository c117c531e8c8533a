export type PageName = "home" | "settings";

export const pageTitles: Readonly<Record<PageName, string>> = {
  home: "내 공간",
  settings: "조작 설정",
};

export function documentTitle(page: PageName): string {
  return `Pebblewick · ${pageTitles[page]}`;
}
