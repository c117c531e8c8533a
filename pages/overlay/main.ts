import "./overlay.css";
import { createElement } from "react";
import { createRoot } from "react-dom/client";
import { startLatencyTrace } from "../scene/latencyTrace";
import { OverlayPage } from "./OverlayPage";

// Every imported module has run by now: the start-up timeline reads this mark.
performance.mark("scripts evaluated");
if (document.documentElement.dataset["trace"] === "latency") startLatencyTrace("overlay");

const root = document.getElementById("overlay-root");
if (root === null) throw new Error("오버레이 루트 요소가 없습니다.");
createRoot(root).render(createElement(OverlayPage));
