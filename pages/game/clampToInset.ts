export function clampToInset(value: number, inset: number, extent: number): number {
  return Math.min(Math.max(value, inset), extent - inset);
}
