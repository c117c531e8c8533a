import { describe, expect, it } from "vitest";
import { decodePng, keepArtefact, type PixelRegion } from "../testing/engine/screenshots";
import { useEngineSession } from "../testing/engine/engineSession";
import type { EnginePage } from "../testing/engine/enginePage";
import type { Scene, SceneCharacter } from "../scene/scene";
import type { DrawnObject, ProbeHint, ProbeTarget } from "../testing/engine/pages/sceneRendererProbe";

const probePath = "testing/engine/pages/sceneRenderer.html";
const magenta = { r: 255, g: 0, b: 255 };

const openPage = useEngineSession();

type ProbeOptions = { reducedEffects?: boolean; withoutWebgl?: boolean; insideHost?: boolean; pixelRatio?: number };

async function openProbe(options: ProbeOptions = {}): Promise<EnginePage> {
  const query = new URLSearchParams();
  if (options.withoutWebgl === true) query.set("webgl", "off");
  if (options.pixelRatio !== undefined) query.set("dpr", String(options.pixelRatio));
  const path = query.size === 0 ? probePath : `${probePath}?${query.toString()}`;
  const page = await openPage(path, { insideHost: options.insideHost ?? true });
  page.host?.answer("overlay_reduced_effects", () => options.reducedEffects ?? false);
  page.host?.answer("preview_reduced_effects", () => options.reducedEffects ?? false);
  page.host?.answer("overlay_renderer_failed", () => null);
  return page;
}

async function create(page: EnginePage, target: ProbeTarget = "overlay"): Promise<void> {
  await page.page.evaluate((chosen) => sceneProbe.create(chosen), target);
}

async function statuses(page: EnginePage): Promise<string[]> {
  return page.page.evaluate(() => [...sceneProbe.statuses]);
}

async function settled(page: EnginePage): Promise<string[]> {
  await page.page.waitForFunction(() => sceneProbe.statuses.length >= 2, undefined, { timeout: 30_000 });
  return statuses(page);
}

async function startReady(page: EnginePage, target: ProbeTarget = "overlay"): Promise<void> {
  await create(page, target);
  expect(await settled(page)).toEqual(["loading", "ready"]);
}

async function update(page: EnginePage, scene: Scene): Promise<void> {
  await page.page.evaluate((next) => sceneProbe.update(next), scene);
}

type Counts = { frames: number; clockCalls: number; renders: number };

async function framesDuring(page: EnginePage, ms: number): Promise<Counts> {
  await page.page.evaluate(() => sceneProbe.resetCounts());
  await page.page.waitForTimeout(ms);
  return page.page.evaluate(() => ({
    frames: sceneProbe.frames(),
    clockCalls: sceneProbe.clockCalls(),
    renders: sceneProbe.renders(),
  }));
}

// Pictures drawn for one update, counted from just before it.
async function rendersFor(page: EnginePage, scene: Scene): Promise<number> {
  return page.page.evaluate((next) => {
    sceneProbe.resetCounts();
    sceneProbe.update(next);
    return sceneProbe.renders();
  }, scene);
}

async function untilDrawn(page: EnginePage, label: string): Promise<void> {
  await page.page.waitForFunction((wanted) => sceneProbe.drawn().some((object) => object.label === wanted), label, {
    timeout: 30_000,
  });
}

async function stageShot(page: EnginePage): Promise<Buffer> {
  return page.page.locator("#stage").screenshot();
}

function character(id: string, fields: Partial<SceneCharacter> = {}): SceneCharacter {
  return {
    id,
    hp: 50,
    skin: "mochi",
    position: { x: 320, y: 180 },
    facing: { x: 1, y: 0 },
    motion: { kind: "idle" },
    ...fields,
  };
}

async function drawn(page: EnginePage): Promise<DrawnObject[]> {
  return page.page.evaluate(() => sceneProbe.drawn());
}

// The object reached from the stage through the given labels, one per level.
function drawnAt(objects: readonly DrawnObject[], ...labels: string[]): DrawnObject {
  const [label, ...rest] = labels;
  const found = objects.find((object) => object.label === label);
  if (found === undefined) throw new Error(`nothing drawn as ${labels.join(" > ")}`);
  return rest.length === 0 ? found : drawnAt(found.children, ...rest);
}

function around(x: number, y: number, half: number): PixelRegion {
  return { left: Math.round(x - half), top: Math.round(y - half), width: 2 * half, height: 2 * half };
}

describe("start", () => {
  it("draws the default scene of its element before any update", async () => {
    const page = await openProbe();
    await startReady(page);

    expect(await page.page.evaluate(() => sceneProbe.canvas())).toEqual({
      attached: true,
      role: "img",
      label: "모찌와 민트 캐릭터",
      description: "모찌: idle, 체력 50/50, 민트: idle, 체력 50/50, 돌 0개, 효과 0개",
      // Only the box of what is drawn, on the grid of 64 pixels, of the 640 × 360 element.
      bufferWidth: 384,
      bufferHeight: 256,
      cssWidth: "384px",
      cssHeight: "256px",
      cssLeft: "128px",
      cssTop: "64px",
    });
    const shot = await stageShot(page);
    await keepArtefact("scene-renderer-default.png", shot);
    const image = decodePng(shot);
    // defaultScene(640, 360) stands the two characters 72 units either side of the centre.
    expect(image.countDrawn(around(248, 170, 40), magenta)).toBeGreaterThan(1000);
    expect(image.countDrawn(around(392, 170, 40), magenta)).toBeGreaterThan(1000);
    expect(image.countDrawn({ left: 0, top: 0, width: 640, height: 90 }, magenta)).toBe(0);
    expect(page.consoleErrors).toEqual([]);
  });

  it("draws a scene given during the start once it is ready", async () => {
    const page = await openProbe();
    await create(page);
    await update(page, {
      bounds: { width: 640, height: 360 },
      characters: [character("solo", { skin: "sunny", motion: { kind: "walk" }, hp: 0 })],
      projectiles: [{ id: "s1", position: { x: 100, y: 100 } }],
    });

    expect(await settled(page)).toEqual(["loading", "ready"]);
    // When the scene came after the start had picked its sheets, the sunny sheet loads after
    // "ready", and the picture (with its texts) follows it.
    await page.page.waitForFunction(() => sceneProbe.canvas().label === "써니 캐릭터", undefined, { timeout: 30_000 });
    const canvas = await page.page.evaluate(() => sceneProbe.canvas());
    expect(canvas.description).toBe("써니: walk, 체력 0/50, 3초 동안 기절, 돌 1개, 효과 0개");
  });

  it("fails once for a scene given during the start whose skin is unknown", async () => {
    const page = await openProbe();
    await create(page);
    await update(page, {
      bounds: { width: 640, height: 360 },
      characters: [character("solo", { skin: "gold" as SceneCharacter["skin"] })],
    });

    expect(await settled(page)).toEqual(["loading", "error"]);
    await page.page.waitForTimeout(300);
    expect(await statuses(page)).toEqual(["loading", "error"]);
    expect(page.consoleErrors).toEqual([expect.stringContaining("오버레이 캐릭터 렌더링 실패")]);
    expect(page.consoleErrors[0]).toContain("캐릭터 에셋이 없습니다.");
    expect(page.host?.calls("overlay_renderer_failed")).toHaveLength(1);
    expect((await page.page.evaluate(() => sceneProbe.canvas())).attached).toBe(false);
  });

  it.each([
    { label: "at once", delayMs: 0 },
    { label: "while the sheets load", delayMs: 40 },
  ])("reports nothing more when disposed during the start ($label)", async ({ delayMs }) => {
    const page = await openProbe();
    await create(page);
    if (delayMs > 0) await page.page.waitForTimeout(delayMs);
    await page.page.evaluate(() => sceneProbe.dispose());
    await page.page.waitForTimeout(1500);

    expect(await statuses(page)).toEqual(["loading"]);
    expect((await page.page.evaluate(() => sceneProbe.canvas())).attached).toBe(false);
    expect(page.host?.calls("overlay_renderer_failed")).toHaveLength(0);
  });

  it("draws with the canvas renderer where WebGL is missing", async () => {
    const page = await openProbe({ withoutWebgl: true });
    await startReady(page);
    const image = decodePng(await stageShot(page));
    expect(image.countDrawn(around(248, 170, 40), magenta)).toBeGreaterThan(1000);
    expect(image.countDrawn(around(392, 170, 40), magenta)).toBeGreaterThan(1000);
    expect(page.consoleErrors).toEqual([]);
  });

  it("gives an element of zero size a surface of one pixel", async () => {
    const page = await openProbe();
    await page.page.evaluate(() => sceneProbe.sizeStage(0, 0));
    await startReady(page);
    const canvas = await page.page.evaluate(() => sceneProbe.canvas());
    expect([canvas.bufferWidth, canvas.bufferHeight]).toEqual([1, 1]);
  });
});

describe("what is drawn", () => {
  it("captions the default scene, dresses a new skin from its own sheet and sizes stones and effects", async () => {
    const page = await openProbe({ reducedEffects: true });
    await startReady(page);

    const start = await drawn(page);
    // Each caption lies right over its own character and under the characters after it.
    expect(start.map((object) => object.label)).toEqual(["character:host", "caption:host", "character:guest", "caption:guest"]);
    for (const [id, x] of [["host", 248], ["guest", 392]] as const) {
      const caption = drawnAt(start, `caption:${id}`, "caption");
      expect(caption).toMatchObject({ text: "HP 50/50", visible: true, x });
      // Its top edge is the bottom of the 96 px cell centred at half height.
      expect(caption.y).toBe(180 + 48);
      expect(caption.width).toBeGreaterThan(30);
    }
    expect(drawnAt(start, "character:host", "body")).toMatchObject({ sheet: "mochi-v2.png", frame: "mochi-0", visible: true });

    // A world twice the surface's size: one world unit is half a pixel.
    await update(page, {
      bounds: { width: 1280, height: 720 },
      characters: [
        character("host", { skin: "sunny", position: { x: 496, y: 360 } }),
        character("guest", { skin: "mint", position: { x: 784, y: 360 }, facing: { x: -1, y: 0 } }),
      ],
      projectiles: [{ id: "s1", position: { x: 400, y: 200 } }],
      effects: [{ id: "e1", kind: "impact", position: { x: 900, y: 500 } }],
    });
    await untilDrawn(page, "stone:s1");

    const fight = await drawn(page);
    expect(fight.map((object) => object.label)).toEqual([
      "character:guest",
      "caption:guest",
      "character:host",
      "caption:host",
      "stone:s1",
      "effect:e1",
    ]);
    expect(drawnAt(fight, "character:host", "body")).toMatchObject({ sheet: "sunny-v2.png", frame: "sunny-0" });
    expect(drawnAt(fight, "character:guest", "body")).toMatchObject({ sheet: "mint-v2.png" });
    expect(drawnAt(fight, "stone:s1")).toMatchObject({ visible: true, x: 200, y: 100, height: 16 });
    expect(drawnAt(fight, "effect:e1")).toMatchObject({ visible: true, x: 450, y: 250, height: 32 });
    expect(page.consoleErrors).toEqual([]);
  });
});

describe("failures", () => {
  it.each([
    { label: "overlay", target: "overlay" as const, reports: 1 },
    { label: "preview", target: "preview" as const, reports: 0 },
  ])("fails once on a lost WebGL context in the $label", async ({ target, reports }) => {
    const page = await openProbe();
    await startReady(page, target);

    expect(await page.page.evaluate(() => sceneProbe.loseContext())).toBe(true);
    await page.page.waitForFunction(() => sceneProbe.statuses.includes("error"));
    await page.page.waitForTimeout(300);

    expect(await statuses(page)).toEqual(["loading", "ready", "error"]);
    expect(page.host?.calls("overlay_renderer_failed")).toHaveLength(reports);
    expect(page.consoleErrors).toEqual([expect.stringContaining("오버레이 캐릭터 렌더링 실패")]);
    expect(page.consoleErrors[0]).toContain("WebGL context가 손실되었습니다.");
    expect((await page.page.evaluate(() => sceneProbe.canvas())).attached).toBe(false);
  });

  it.each([
    {
      label: "two characters with one id",
      scene: { bounds: { width: 640, height: 360 }, characters: [character("a"), character("a")] },
      message: "캐릭터 장면의 상태가 유효하지 않습니다.",
    },
    {
      label: "a bounds width of 0",
      scene: { bounds: { width: 0, height: 360 }, characters: [] },
      message: "캐릭터 장면의 크기가 유효하지 않습니다.",
    },
    {
      label: "a character at infinity",
      scene: { bounds: { width: 640, height: 360 }, characters: [character("a", { position: { x: Infinity, y: 1 } })] },
      message: "캐릭터 장면의 상태가 유효하지 않습니다.",
    },
    {
      label: "a stone at NaN",
      scene: {
        bounds: { width: 640, height: 360 },
        characters: [],
        projectiles: [{ id: "s", position: { x: 1, y: Number.NaN } }],
      },
      message: "전투 장면의 좌표가 유효하지 않습니다.",
    },
  ])("fails on $label and keeps the scene it showed", async ({ scene, message }) => {
    const page = await openProbe();
    await startReady(page);
    const before = await page.page.evaluate(() => sceneProbe.canvas());

    await update(page, scene as Scene);

    expect(await statuses(page)).toEqual(["loading", "ready", "error"]);
    expect(page.consoleErrors[0]).toContain(message);
    expect(before.label).toBe("모찌와 민트 캐릭터");
    expect((await page.page.evaluate(() => sceneProbe.canvas())).attached).toBe(false);
  });

  it("fails when the host refuses the reduced-effects preference", async () => {
    const page = await openProbe();
    page.host?.refuse("overlay_reduced_effects", "OVERLAY_ONLY");
    await create(page);
    // The preference is asked for after the start is ready; its answer comes later.
    await page.page.waitForFunction(() => sceneProbe.statuses.includes("error"));
    expect(await statuses(page)).toEqual(["loading", "ready", "error"]);
    expect(page.consoleErrors[0]).toContain("OVERLAY_ONLY");
  });
});

describe("frame clock", () => {
  const still: Scene = {
    bounds: { width: 640, height: 360 },
    characters: [character("a", { position: { x: 200, y: 180 } }), character("b", { position: { x: 440, y: 180 } })],
  };

  it.each([
    { label: "the reduced-effects preference", reducedEffects: true, reducedMotion: "no-preference" as const },
    { label: "prefers-reduced-motion", reducedEffects: false, reducedMotion: "reduce" as const },
  ])("draws no frame while nothing moves under $label", async ({ reducedEffects, reducedMotion }) => {
    const page = await openProbe({ reducedEffects });
    await page.page.emulateMedia({ reducedMotion });
    await startReady(page);
    await update(page, still);
    await page.page.waitForTimeout(200);

    expect(await framesDuring(page, 1000)).toMatchObject({ frames: 0, renders: 0 });
  });

  it("outside play draws only when the idle animation turns a frame, with full effects outside the host", async () => {
    const page = await openProbe({ insideHost: false });
    await startReady(page);
    await page.page.evaluate(() => sceneProbe.setPlaying(false));
    await page.page.waitForTimeout(200);

    // Both characters idle in step at 220 ms a frame: 9 pictures in 2 s, where a display-frame
    // loop would have drawn 60; no display frame is asked for at all.
    const { frames, clockCalls, renders } = await framesDuring(page, 2000);
    expect([frames, clockCalls]).toEqual([0, 0]);
    expect(renders).toBeGreaterThanOrEqual(7);
    expect(renders).toBeLessThanOrEqual(11);
  });

  it("runs at 60 frames per second while playing", async () => {
    const page = await openProbe({ reducedEffects: true });
    await startReady(page);
    await page.page.evaluate(() => sceneProbe.setPlaying(true));
    await page.page.waitForTimeout(200);

    const { clockCalls } = await framesDuring(page, 2000);
    expect(clockCalls).toBeGreaterThanOrEqual(100);
    expect(clockCalls).toBeLessThanOrEqual(122);
  });

  it("stops while the page is hidden, also while playing, and resumes when it shows again", async () => {
    const page = await openProbe();
    await startReady(page);
    await page.page.evaluate(() => sceneProbe.setPlaying(true));
    await page.page.evaluate(() => sceneProbe.setHidden(true));
    await page.page.waitForTimeout(100);

    expect((await framesDuring(page, 700)).frames).toBe(0);

    await page.page.evaluate(() => sceneProbe.setHidden(false));
    expect((await framesDuring(page, 500)).clockCalls).toBeGreaterThan(10);
  });
});

describe("drawing on change", () => {
  const host = character("host", { position: { x: 200, y: 180 } });
  const guest = character("guest", { position: { x: 440, y: 180 } });
  const still: Scene = { bounds: { width: 640, height: 360 }, characters: [host, guest] };
  const withHost = (fields: Partial<SceneCharacter>): Scene => ({
    ...still,
    characters: [{ ...host, ...fields }, guest],
  });

  it.each([
    { label: "a switched frame", scene: withHost({ motion: { kind: "melee" } }) },
    { label: "a move", scene: withHost({ position: { x: 260, y: 180 } }) },
    { label: "an added character", scene: { ...still, characters: [host, guest, character("third")] } },
    { label: "a removed character", scene: { ...still, characters: [host] } },
    { label: "a changed caption", scene: withHost({ nickname: "새 이름" }) },
    { label: "a changed hit-point bar", scene: withHost({ hp: 20 }) },
    { label: "a changed chat bubble", scene: withHost({ chat: { current: "안녕!", previous: "", opacity: 1 } }) },
    { label: "an added stone", scene: { ...still, projectiles: [{ id: "s1", position: { x: 320, y: 100 } }] } },
  ])("draws $label once, and the same scene again not at all", async ({ scene }) => {
    const page = await openProbe({ reducedEffects: true });
    await startReady(page);
    await update(page, still);

    expect(await rendersFor(page, still)).toBe(0);
    expect(await rendersFor(page, scene)).toBe(1);
    expect(await rendersFor(page, scene)).toBe(0);
  });
});

describe("canvas sized to what is drawn", () => {
  const soloAt = (x: number): Scene => ({
    bounds: { width: 640, height: 360 },
    characters: [character("solo", { position: { x, y: 180 } })],
  });
  const cssPixels = (value: string): number => Number.parseFloat(value);

  it.each([{ pixelRatio: 1 }, { pixelRatio: 2 }])(
    "draws where the whole surface would, grows for a character moved far and shrinks later (pixel ratio $pixelRatio)",
    async ({ pixelRatio }) => {
      const page = await openProbe({ reducedEffects: true, pixelRatio });
      await startReady(page);
      await update(page, soloAt(120));
      await page.page.waitForTimeout(2500);
      await update(page, soloAt(120));

      const near = await page.page.evaluate(() => sceneProbe.canvas());
      expect(cssPixels(near.cssLeft) + cssPixels(near.cssWidth)).toBeLessThanOrEqual(256);
      expect([near.bufferWidth, near.bufferHeight]).toEqual([
        cssPixels(near.cssWidth) * pixelRatio,
        cssPixels(near.cssHeight) * pixelRatio,
      ]);
      let image = decodePng(await stageShot(page));
      expect(image.countDrawn(around(120, 170, 40), magenta)).toBeGreaterThan(1000);

      await update(page, soloAt(520));
      const grown = await page.page.evaluate(() => sceneProbe.canvas());
      expect(cssPixels(grown.cssLeft)).toBeLessThanOrEqual(cssPixels(near.cssLeft));
      expect(cssPixels(grown.cssLeft) + cssPixels(grown.cssWidth)).toBeGreaterThanOrEqual(560);
      image = decodePng(await stageShot(page));
      expect(image.countDrawn(around(520, 170, 40), magenta)).toBeGreaterThan(1000);
      expect(image.countDrawn(around(120, 170, 40), magenta)).toBe(0);

      await page.page.waitForFunction(() => Number.parseFloat(sceneProbe.canvas().cssLeft) > 256, undefined, {
        timeout: 5000,
      });
      image = decodePng(await stageShot(page));
      expect(image.countDrawn(around(520, 170, 40), magenta)).toBeGreaterThan(1000);
    },
  );

  it("keeps the drawn box when play begins", async () => {
    const page = await openProbe({ reducedEffects: true });
    await startReady(page);
    await update(page, soloAt(120));
    await page.page.waitForTimeout(2500);
    await update(page, soloAt(120));
    await page.page.evaluate(() => sceneProbe.setPlaying(true));
    await page.page.waitForTimeout(300);

    const playing = await page.page.evaluate(() => sceneProbe.canvas());
    expect(cssPixels(playing.cssLeft) + cssPixels(playing.cssWidth)).toBeLessThanOrEqual(256);
    expect(decodePng(await stageShot(page)).countDrawn(around(120, 170, 40), magenta)).toBeGreaterThan(1000);
  });
});

describe("sheets", () => {
  it("loads only the skins on stage, and another skin's sheet when a character switches to it", async () => {
    const page = await openProbe({ reducedEffects: true });
    const requested: string[] = [];
    page.page.on("request", (request) => {
      const sheet = /([a-z]+-v2)\.png/.exec(request.url())?.[1];
      if (sheet !== undefined) requested.push(sheet);
    });
    await startReady(page);
    expect(requested.toSorted()).toEqual(["effects-v2", "mint-v2", "mochi-v2", "props-v2"]);

    await update(page, {
      bounds: { width: 640, height: 360 },
      characters: [character("host", { skin: "berry" }), character("guest", { skin: "mint" })],
    });
    await page.page.waitForFunction(() => sceneProbe.drawn().some((object) => object.children.some((child) => child.sheet === "berry-v2.png")));

    expect(requested.toSorted()).toEqual(["berry-v2", "effects-v2", "mint-v2", "mochi-v2", "props-v2"]);
    expect(page.consoleErrors).toEqual([]);
  });
});

describe("interpolation while playing", () => {
  it.each([
    { label: "at the hint's previous position", alpha: 0, expectedX: 500 },
    { label: "half way", alpha: 0.5, expectedX: 300 },
    { label: "at the scene's position", alpha: 1, expectedX: 100 },
  ])("draws the character $label", async ({ alpha, expectedX }) => {
    const page = await openProbe({ reducedEffects: true });
    await startReady(page);
    await update(page, {
      bounds: { width: 640, height: 360 },
      characters: [character("walker", { id: "server-id", position: { x: 100, y: 180 } })],
    });
    // The hint's entry carries no id: it is matched to the character by index.
    const hint: ProbeHint = { previous: [{ position: { x: 500, y: 180 } }], alpha };
    await page.page.evaluate((given) => sceneProbe.setPlaying(true, given), hint);
    await page.page.waitForTimeout(200);

    const image = decodePng(await stageShot(page));
    const centre = image.drawnCentreX({ left: 0, top: 135, width: 640, height: 75 }, magenta);
    expect(centre).toBeDefined();
    expect(Math.abs((centre ?? 0) - expectedX)).toBeLessThan(25);
  });
});

describe("artefacts for judging by eye", () => {
  const skins = ["mochi", "mint", "sunny", "coral", "lumi", "rusty", "byte", "berry"] as const;
  const motions = ["idle", "walk", "melee", "throw", "hit", "stun", "idle", "walk"] as const;
  const fight: Scene = {
    bounds: { width: 960, height: 540 },
    characters: skins.map((skin, index) =>
      character(`p${index}`, {
        skin,
        nickname: `${skin} · ${index + 1}`,
        hp: [50, 44, 37, 25, 12, 0, 50, 3][index] ?? 50,
        position: { x: 80 + index * 114, y: 200 },
        facing: { x: index % 2 === 0 ? 1 : -1, y: 0 },
        motion: { kind: motions[index] ?? "idle" },
        ...(index === 2 ? { chat: { current: "안녕! 한 판 할래?", previous: "", opacity: 1 } } : {}),
      }),
    ),
    projectiles: [
      { id: "stone-1", position: { x: 400, y: 420 } },
      { id: "stone-2", position: { x: 560, y: 420 } },
    ],
    effects: [
      { id: "impact-1", kind: "impact", position: { x: 160, y: 450 } },
      { id: "dust-1", kind: "dust", position: { x: 800, y: 450 } },
    ],
  };
  const dustRegion = around(800, 450, 34);

  it.each([
    { label: "normal", reducedEffects: false, dustShown: true },
    { label: "reduced", reducedEffects: true, dustShown: false },
  ])("keeps a screenshot of all eight characters, stones, impact and dust with $label effects", async ({
    label,
    reducedEffects,
    dustShown,
  }) => {
    const page = await openProbe({ reducedEffects });
    await page.page.evaluate(() => sceneProbe.sizeStage(960, 540));
    await startReady(page);
    await update(page, fight);
    await untilDrawn(page, "character:p7");

    const shot = await stageShot(page);
    await keepArtefact(`scene-renderer-fight-${label}.png`, shot);
    const image = decodePng(shot);
    expect(image.countDrawn(around(160, 450, 34), magenta)).toBeGreaterThan(50);
    expect(image.countDrawn(around(400, 420, 18), magenta)).toBeGreaterThan(50);
    expect(image.countDrawn(dustRegion, magenta) > 0).toBe(dustShown);
    const canvas = await page.page.evaluate(() => sceneProbe.canvas());
    expect(canvas.label).toBe("모찌와 민트와 써니와 코랄와 루미와 러스티와 바이트와 베리 캐릭터");
    expect(page.consoleErrors).toEqual([]);
  });
});
