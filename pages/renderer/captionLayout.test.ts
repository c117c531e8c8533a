import { describe, expect, it } from "vitest";
import { bubbleBox, bubbleText, captionText, placeBubble, placeCaption } from "./captionLayout";

describe("captionText", () => {
  it.each([
    { label: "name and hit points", nickname: "하늘 · 1", hp: 37, text: "하늘 · 1\nHP 37/50" },
    { label: "knocked out", nickname: undefined, hp: 0, text: "HP 0/50 · 기절" },
    { label: "name only", nickname: "친구 · 2", hp: undefined, text: "친구 · 2" },
    { label: "an empty name", nickname: "", hp: 50, text: "HP 50/50" },
    { label: "neither", nickname: undefined, hp: undefined, text: "" },
  ])("$label", ({ nickname, hp, text }) => {
    const character = { ...(nickname === undefined ? {} : { nickname }), ...(hp === undefined ? {} : { hp }) };
    expect(captionText(character)).toBe(text);
  });
});

describe("bubbleText", () => {
  it.each([
    { label: "no chat", chat: undefined, text: "" },
    { label: "both lines", chat: { previous: "안녕", current: "뭐해?", opacity: 1 }, text: "안녕\n뭐해?" },
    { label: "typing the first line", chat: { previous: "", current: "ㅎ", opacity: 1 }, text: "ㅎ" },
    { label: "both empty", chat: { previous: "", current: "", opacity: 0.5 }, text: "" },
  ])("$label", ({ chat, text }) => {
    expect(bubbleText(chat)).toBe(text);
  });
});

describe("placement on an 800 × 600 surface", () => {
  const surface = { size: 96, width: 800, height: 600 };
  const caption = { width: 60, height: 34 };
  const box = bubbleBox({ width: 80, height: 40 });

  it("pads the bubble text by 10 and 7 pixels", () => {
    expect(box).toEqual({ width: 100, height: 54 });
  });

  it.each([
    { label: "in the middle", x: 400.4, y: 300.6, captionAt: { x: 400, y: 349 }, bubbleAt: { x: 400, y: 241 } },
    { label: "at the left edge", x: 3, y: 300, captionAt: { x: 34, y: 348 }, bubbleAt: { x: 54, y: 240 } },
    { label: "at the right edge", x: 799, y: 300, captionAt: { x: 766, y: 348 }, bubbleAt: { x: 746, y: 240 } },
    { label: "at the top edge", x: 400, y: 10, captionAt: { x: 400, y: 58 }, bubbleAt: { x: 400, y: 58 } },
    { label: "at the bottom edge", x: 400, y: 590, captionAt: { x: 400, y: 562 }, bubbleAt: { x: 400, y: 530 } },
  ])("$label", ({ x, y, captionAt, bubbleAt }) => {
    expect(placeCaption(caption, { ...surface, x, y })).toEqual(captionAt);
    expect(placeBubble(box, { ...surface, x, y })).toEqual(bubbleAt);
  });

  it("keeps the start of a label wider than the surface on screen", () => {
    expect(placeCaption({ width: 900, height: 20 }, { ...surface, x: 400, y: 300 }).x).toBe(454);
    expect(placeCaption({ width: 20, height: 700 }, { ...surface, x: 400, y: 300 }).y).toBe(4);
  });
});
