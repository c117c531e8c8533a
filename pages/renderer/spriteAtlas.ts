import { z } from "zod";

const rectSchema = z.strictObject({
  x: z.number().int(),
  y: z.number().int(),
  w: z.number().int(),
  h: z.number().int(),
});

const sizeSchema = z.strictObject({ w: z.number().int(), h: z.number().int() });

export const atlasFrameSchema = z.strictObject({
  frame: rectSchema,
  rotated: z.literal(false),
  trimmed: z.literal(true),
  spriteSourceSize: rectSchema,
  sourceSize: sizeSchema,
  anchor: z.strictObject({ x: z.number(), y: z.number() }),
});

export const spriteAtlasSchema = z.strictObject({
  frames: z.record(z.string(), atlasFrameSchema),
  animations: z.record(z.string(), z.array(z.string())),
  meta: z.strictObject({
    image: z.string(),
    format: z.literal("RGBA8888"),
    size: sizeSchema,
    scale: z.literal("1"),
  }),
});

export type AtlasRect = z.infer<typeof rectSchema>;
export type AtlasSize = z.infer<typeof sizeSchema>;
export type AtlasFrame = z.infer<typeof atlasFrameSchema>;
export type SpriteAtlas = z.infer<typeof spriteAtlasSchema>;
