import "./overlay.css";
import { createElement } from "react";
import { createRoot } from "react-dom/client";
import { startTrace, traceMark } from "../scene/trace";
import { OverlayPage } from "./OverlayPage";

startTrace("overlay");
// Every imported module has run by now: the start-up timeline reads this mark.
traceMark("scripts evaluated");

const root = document.getElementById("overlay-root");
if (root === null) throw new Error("오버레이 루트 요소가 없습니다.");
createRoot(root).render(createElement(OverlayPage));
