// First, so that a page built with a bad server origin stops before anything else runs.
import "../net/serverOrigin";
import "./main.css";
import { createElement } from "react";
import { createRoot } from "react-dom/client";
import { MainPage } from "./MainPage";

const root = document.getElementById("main-root");
if (root === null) throw new Error("메인 루트 요소가 없습니다.");
createRoot(root).render(createElement(MainPage));
// Marks that the page's own module ran under the content policy; start-up checks read it.
document.documentElement.dataset["pageReady"] = "main";
