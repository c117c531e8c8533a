import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { EnginePage } from "../testing/engine/enginePage";
import { startEngineSession, type EngineSession } from "../testing/engine/engineSession";

type Placed = {
  caption: { x: number; y: number; width: number; height: number; text: string; style: object };
  box: { visible: boolean; x: number; y: number; width: number; height: number; alpha: number; shapes: unknown[] };
  bubble: { x: number; y: number; width: number; height: number; alpha: number; style: object };
};

const surface = { width: 640, height: 360 };
const cell = 96;

let session: EngineSession;
let probePage: EnginePage;

beforeAll(async () => {
  session = await startEngineSession();
  // A page of the server's own origin, so that the probe can import modules.
  probePage = await session.open("testing/engine/pages/blank.html", { insideHost: false });
});

afterAll(async () => {
  await session?.close();
});

// The probe is sent as text: a function would be rewritten by the test
// runner's module transform, and its dynamic import would no longer resolve.
async function place(character: object, x: number, y: number): Promise<Placed> {
  const probe = `(async () => {
    const { createCharacterCaption } = await import("/renderer/characterCaption.ts");
    const caption = createCharacterCaption(() => {});
    caption.apply(${JSON.stringify(character)});
    caption.place(${JSON.stringify({ x, y, size: cell, ...surface })});
    const [text, box, bubble] = caption.container.children;
    const { fontSize, fill, align, wordWrap, wordWrapWidth, breakWords, lineHeight } = bubble.style;
    const { color, width } = text.style.stroke;
    const result = {
      caption: {
        x: text.x, y: text.y, width: text.width, height: text.height, text: text.text,
        style: { fontSize: text.style.fontSize, fill: text.style.fill, stroke: { color, width }, align: text.style.align },
      },
      box: {
        visible: box.visible, x: box.x, y: box.y, width: box.width, height: box.height, alpha: box.alpha,
        shapes: box.context.instructions.flatMap(({ data: { style, path } }) =>
          path.instructions.filter((step) => step.action === "roundRect").map((step) => ({ radius: step.data[4], fill: style.color })),
        ),
      },
      bubble: {
        x: bubble.x, y: bubble.y, width: bubble.width, height: bubble.height, alpha: bubble.alpha,
        style: { fontSize, fill, align, wordWrap, wordWrapWidth, breakWords, lineHeight },
      },
    };
    caption.destroy();
    return result;
  })()`;
  return (await probePage.page.evaluate(probe)) as Placed;
}

const chatting = {
  id: "host",
  hp: 37,
  nickname: "하늘 · 1",
  skin: "mochi",
  position: { x: 0, y: 0 },
  facing: { x: 1, y: 0 },
  motion: { kind: "idle" },
  chat: { previous: "안녕하세요 여러분", current: "오늘도 열심히 일해요!", opacity: 0.5 },
};

describe("caption and bubble with real text metrics", () => {
  it("measures Korean text with a Hangul face", async () => {
    const placed = await place(chatting, 320, 180);
    expect(placed.caption.text).toBe("하늘 · 1\nHP 37/50");
    // Measured by the engine's own text layout, not a test DOM's stub sizes.
    expect(placed.caption.width).toBeGreaterThan(40);
    expect(placed.caption.height).toBeGreaterThan(26);
    expect(placed.box.alpha).toBe(0.5);
    expect(placed.bubble.alpha).toBe(0.5);
  });

  it("sets white 13 px captions with a 3 px outline and dark 15 px chat wrapped at 220 px in a white box rounded by 9 px", async () => {
    const { caption, box, bubble } = await place(chatting, 320, 180);
    expect(caption.style).toEqual({ fontSize: 13, fill: 0xffffff, stroke: { color: 0x171923, width: 3 }, align: "center" });
    expect(bubble.style).toEqual({
      fontSize: 15,
      fill: 0x171923,
      align: "center",
      wordWrap: true,
      wordWrapWidth: 220,
      breakWords: true,
      lineHeight: 20,
    });
    expect(box.shapes).toEqual([{ radius: 9, fill: 0xffffff }]);
  });

  it.each([
    { label: "left edge", x: 2, y: 180 },
    { label: "right edge", x: 638, y: 180 },
    { label: "top edge", x: 320, y: 3 },
    { label: "bottom edge", x: 320, y: 358 },
    { label: "top left corner", x: 0, y: 0 },
  ])("keeps both labels 4 px inside the surface at the $label", async ({ x, y }) => {
    const { caption, box, bubble } = await place(chatting, x, y);
    expect(box.visible).toBe(true);
    expect(caption.x - caption.width / 2).toBeGreaterThanOrEqual(4 - 0.01);
    expect(caption.x + caption.width / 2).toBeLessThanOrEqual(surface.width - 4 + 0.01);
    expect(caption.y).toBeGreaterThanOrEqual(4);
    expect(caption.y + caption.height).toBeLessThanOrEqual(surface.height - 4 + 0.01);
    expect(box.x - box.width / 2).toBeGreaterThanOrEqual(4 - 0.01);
    expect(box.x + box.width / 2).toBeLessThanOrEqual(surface.width - 4 + 0.01);
    expect(box.y - box.height).toBeGreaterThanOrEqual(4 - 0.01);
    // The text sits inside its box with the padding around it.
    expect(box.width).toBeCloseTo(bubble.width + 20, 5);
    expect(box.height).toBeCloseTo(bubble.height + 14, 5);
    expect(bubble.x).toBe(box.x);
    expect(bubble.y).toBe(box.y - 7);
  });

  it("puts the bubble 12 px above the cell and 4 px below the top at the top edge", async () => {
    const middle = await place(chatting, 320, 180);
    expect(middle.box.y).toBe(180 - cell / 2 - 12);
    const top = await place(chatting, 320, 3);
    expect(top.box.y - top.box.height).toBeCloseTo(4, 5);
  });

  it("wraps a long line at 220 px and hides the box without chat", async () => {
    const long = await place({ ...chatting, chat: { previous: "", current: "가".repeat(50), opacity: 1 } }, 320, 180);
    expect(long.bubble.width).toBeLessThanOrEqual(220);
    expect(long.bubble.height).toBeGreaterThanOrEqual(40);
    const { chat: _chat, ...quiet } = chatting;
    const silent = await place(quiet, 320, 180);
    expect(silent.box.visible).toBe(false);
  });
});
