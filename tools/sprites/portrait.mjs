// The pages show a character's portrait in the picker and the member list; as a copy of its first
// idle frame it decodes to a few hundred KiB, where the whole sheet would take 6 MiB per skin.
export function cropPortrait({ width, data }, atlas) {
  const first = atlas.animations.idle?.[0];
  const rect = first === undefined ? undefined : atlas.frames[first]?.frame;
  if (rect === undefined) throw new Error(`${atlas.meta.image} has no idle frame to make a portrait of`);
  const portrait = Buffer.alloc(rect.w * rect.h * 4);
  for (let row = 0; row < rect.h; row += 1) {
    const start = ((rect.y + row) * width + rect.x) * 4;
    data.copy(portrait, row * rect.w * 4, start, start + rect.w * 4);
  }
  return { width: rect.w, height: rect.h, data: portrait };
}
