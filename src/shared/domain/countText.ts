// Small text builders for counts and shortened texts.

/** The word for n things: the singular when n is 1, else the plural (the singular with "s" unless given). */
export function wordFor(n: number, singular: string, plural = `${singular}s`): string {
  return n === 1 ? singular : plural;
}

/** "<n> <word>", the word as `wordFor` gives it. */
export function countOf(n: number, singular: string, plural = `${singular}s`): string {
  return `${n} ${wordFor(n, singular, plural)}`;
}

/** The first `max` characters (not splitting a character), and whether anything was cut off. */
export function firstChars(text: string, max: number): { text: string; cut: boolean } {
  const chars = Array.from(text);
  return chars.length > max ? { text: chars.slice(0, max).join(''), cut: true } : { text, cut: false };
}
