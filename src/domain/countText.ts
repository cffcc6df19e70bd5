// Small text builders for counts and shortened texts.

/** "<n> <word>" with the plural ending when n is not 1. */
export function countOf(n: number, singular: string, plural = `${singular}s`): string {
  return `${n} ${n === 1 ? singular : plural}`;
}

/** The first `max` characters (not splitting a character), and whether anything was cut off. */
export function firstChars(text: string, max: number): { text: string; cut: boolean } {
  const chars = Array.from(text);
  return chars.length > max ? { text: chars.slice(0, max).join(''), cut: true } : { text, cut: false };
}
