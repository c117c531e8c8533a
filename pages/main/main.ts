// First, so that a page built with a bad server origin stops before anything else runs.
import "../net/serverOrigin";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { createElement, StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { startTrace, traceMark } from "../scene/trace";
import { App } from "./shell/App";

startTrace("main");
// Every imported module has run by now: the start-up timeline reads this mark.
traceMark("scripts evaluated");

const queryClient = new QueryClient();

const root = document.getElementById("root");
if (root === null) throw new Error("Pebblewick의 화면을 표시할 루트 요소가 없습니다.");
// The page's background shows as soon as nothing holds its load event: straight after its
// scripts. The first render then waits for the page's own font: laid out while it loads, the
// text would take fallback fonts, which WebKit looks up through fontconfig (some 100 ms of the
// page's thread), only to be laid out again once the font is in.
window.addEventListener(
  "load",
  () => {
    document.fonts
      .load('1em "Pretendard"')
      .catch((failure: unknown) => console.error("글꼴 불러오기 실패", failure))
      .finally(() => {
        createRoot(root).render(
          createElement(StrictMode, null, createElement(QueryClientProvider, { client: queryClient }, createElement(App))),
        );
      });
  },
  { once: true },
);
// Marks that the page's own module ran under the content policy; start-up checks read it.
document.documentElement.dataset["pageReady"] = "main";
