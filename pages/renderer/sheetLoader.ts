import { ImageSource, Rectangle, Texture } from "pixi.js";
import type { SpriteAtlas } from "./spriteAtlas";

export type LoadedSheet = {
  // Frames of the named animation in play order; empty when the atlas has none.
  animation(name: string): readonly Texture[];
  destroy(): void;
};

export type SheetLoading = {
  // Every sheet decoded so far; the renderer frees them when it ends.
  readonly sheets: LoadedSheet[];
  // False once the renderer was disposed or failed: loading then stops.
  wanted(): boolean;
};

// Our own image element rather than the library's asset loader: that loader
// decodes in a worker made from a blob URL, which the content policy refuses.
export async function decodeSheetImage(url: string): Promise<HTMLImageElement> {
  const image = new Image();
  image.decoding = "async";
  image.src = url;
  await image.decode();
  return image;
}

export function cutSheet(image: HTMLImageElement, atlas: SpriteAtlas): LoadedSheet {
  // Pixel art: every sheet is sampled without smoothing.
  const source = new ImageSource({ resource: image, scaleMode: "nearest", label: atlas.meta.image });
  const textures = new Map<string, Texture>();
  for (const [name, frame] of Object.entries(atlas.frames)) {
    const { x, y, w, h } = frame.frame;
    const trim = frame.spriteSourceSize;
    textures.set(
      name,
      new Texture({
        source,
        label: name,
        frame: new Rectangle(x, y, w, h),
        orig: new Rectangle(0, 0, frame.sourceSize.w, frame.sourceSize.h),
        trim: new Rectangle(trim.x, trim.y, trim.w, trim.h),
        defaultAnchor: { x: frame.anchor.x, y: frame.anchor.y },
      }),
    );
  }

  return {
    animation(name) {
      const names = atlas.animations[name] ?? [];
      return names.flatMap((frameName) => {
        const texture = textures.get(frameName);
        return texture === undefined ? [] : [texture];
      });
    },
    destroy() {
      for (const texture of textures.values()) texture.destroy(false);
      textures.clear();
      source.destroy();
      image.removeAttribute("src");
    },
  };
}

export async function loadSheetInto(loading: SheetLoading, url: string, atlas: SpriteAtlas): Promise<LoadedSheet | undefined> {
  const image = await decodeSheetImage(url);
  if (!loading.wanted()) {
    image.removeAttribute("src");
    return undefined;
  }
  const sheet = cutSheet(image, atlas);
  loading.sheets.push(sheet);
  return sheet;
}
