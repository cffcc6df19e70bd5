// The ticker's verses and their order for the day.

export interface Verse {
  text: string;
  reference: string;
}

export const VERSES: readonly Verse[] = [
  { text: 'Be still, and know that I am God.', reference: 'Psalm 46:10' },
  { text: 'This is the day which the Lord hath made.', reference: 'Psalm 118:24' },
  { text: 'Commit thy works unto the Lord.', reference: 'Proverbs 16:3' },
  { text: 'Trust in the Lord with all thine heart.', reference: 'Proverbs 3:5' },
  { text: 'Be strong and of a good courage.', reference: 'Joshua 1:9' },
  { text: 'The Lord is my shepherd; I shall not want.', reference: 'Psalm 23:1' },
  { text: 'Let us not be weary in well doing.', reference: 'Galatians 6:9' },
  { text: 'Cast thy burden upon the Lord.', reference: 'Psalm 55:22' },
  { text: 'The joy of the Lord is your strength.', reference: 'Nehemiah 8:10' },
  { text: 'Fear not: for I am with thee.', reference: 'Isaiah 43:5' },
  { text: 'Ask, and it shall be given you.', reference: 'Matthew 7:7' },
  { text: 'Wait on the Lord.', reference: 'Psalm 27:14' },
  { text: 'Rejoice evermore.', reference: '1 Thessalonians 5:16' },
  { text: 'In every thing give thanks.', reference: '1 Thessalonians 5:18' },
  { text: 'Let all your things be done with charity.', reference: '1 Corinthians 16:14' },
];

export const PIXELS_PER_SECOND = 20;
/** Used when the ticker has no measurable width. */
export const FALLBACK_WIDTH = 600;

/** Whole days since the Unix epoch, by UTC. */
export const epochDay = (now: Date) => Math.floor(now.getTime() / 86_400_000);

/**
 * The list in the day's order: from the last position down to the second, each
 * swaps with one at or before it, chosen by a small generator seeded with the day.
 */
export function dailyOrder<T>(list: readonly T[], day: number): T[] {
  const out = [...list];
  let seed = day >>> 0;
  const next = () => {
    // mulberry32
    seed = (seed + 0x6d2b79f5) >>> 0;
    let t = seed;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  for (let i = out.length - 1; i >= 1; i--) {
    const j = Math.floor(next() * (i + 1));
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}

/** Seconds one verse takes to cross: from the right edge until it has left on the left. */
export function crossingSeconds(containerWidth: number, textWidth: number): number {
  const width = containerWidth > 0 ? containerWidth : FALLBACK_WIDTH;
  return (width + Math.max(0, textWidth)) / PIXELS_PER_SECOND;
}
