// First, so that a page built with a bad server origin stops before anything else runs.
import "../net/serverOrigin";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { createElement, StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { startLatencyTrace } from "../scene/latencyTrace";
import { App } from "./shell/App";

if (document.documentElement.dataset["trace"] === "latency") startLatencyTrace("main");

const queryClient = new QueryClient();

const root = document.getElementById("root");
if (root === null) throw new Error("Pebblewick의 화면을 표시할 루트 요소가 없습니다.");
createRoot(root).render(
  createElement(StrictMode, null, createElement(QueryClientProvider, { client: queryClient }, createElement(App))),
);
// Marks that the page's own module ran under the content policy; start-up checks read it.
document.documentElement.dataset["pageReady"] = "main";
