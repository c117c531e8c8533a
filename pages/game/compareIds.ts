// Relational operators on strings compare UTF-16 code units; localeCompare
// would make the order, and so the simulation, depend on the user's locale.
export function compareIds(a: string, b: string): number {
  if (a < b) return -1;
  if (a > b) return 1;
  return 0;
}
