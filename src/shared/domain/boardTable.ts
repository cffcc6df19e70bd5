// The board table and the board list's record, status mapping and query keys:
// the part of the boards that the application's frame needs at start.

// ---------------------------------------------------------------------------
// Board table

export type BoardTier = 'first-class' | 'best-effort' | 'experimental';

export interface BoardInfo {
  slug: string;
  name: string;
  tier: BoardTier | null;
  /** The brand colour and the ink drawn on it, as palette properties. */
  colour: string;
  ink: string;
  initials: string;
}

const board = (slug: string, name: string, tier: BoardTier, initials: string): BoardInfo => ({
  slug,
  name,
  tier,
  colour: `var(--board-${slug})`,
  ink: `var(--board-${slug}-ink)`,
  initials,
});

/** The seven boards, in the order they are listed everywhere. */
export const BOARD_TABLE: readonly BoardInfo[] = [
  board('indeed', 'Indeed', 'experimental', 'in'),
  board('dice', 'Dice', 'best-effort', 'Di'),
  board('linkedin', 'LinkedIn', 'best-effort', 'Li'),
  board('glassdoor', 'Glassdoor', 'experimental', 'Gd'),
  board('ziprecruiter', 'ZipRecruiter', 'best-effort', 'Zr'),
  board('wellfound', 'Wellfound', 'first-class', 'Wf'),
  board('careerbuilder', 'CareerBuilder', 'first-class', 'Cb'),
];

export const BOARD_SLUGS: readonly string[] = BOARD_TABLE.map((b) => b.slug);

const BY_SLUG = new Map(BOARD_TABLE.map((b) => [b.slug, b]));

/** The board table's entry for a slug (compared in lower case), or a plain entry for any other slug. */
export function boardInfo(slug: string): BoardInfo {
  const known = BY_SLUG.get(slug.toLowerCase());
  if (known) return known;
  const name = slug ? slug[0].toUpperCase() + slug.slice(1) : 'Platform';
  return {
    slug,
    name,
    tier: null,
    colour: 'var(--board-other)',
    ink: 'var(--board-other-ink)',
    initials: name.slice(0, 2),
  };
}

export const boardDisplayName = (slug: string): string => boardInfo(slug).name;

export const isKnownBoard = (slug: string): boolean => BY_SLUG.has(slug.toLowerCase());

// ---------------------------------------------------------------------------
// Board list

export type BoardStatus = 'active' | 'paused' | 'pausing' | 'stopping' | 'error' | 'inactive';

/** Maps the backend's per-board status text to the board list's status. */
export function mapBoardStatus(status: unknown): BoardStatus {
  switch (status) {
    case 'running':
    case 'starting':
      return 'active';
    case 'paused':
      return 'paused';
    case 'pausing':
      return 'pausing';
    case 'stopping':
      return 'stopping';
    case 'failed':
    case 'error':
      return 'error';
    default:
      return 'inactive';
  }
}

export interface BoardRecord {
  slug: string;
  name: string;
  tier: BoardTier | null;
  status: BoardStatus;
  authenticated: boolean;
  lastRun?: string | null;
  jobsFound?: number | null;
  applicationsSubmitted?: number | null;
  dailyLimitReached: boolean;
  stopVerified?: boolean | null;
  browsersRemaining?: number | null;
  errorMessage?: string | null;
}

export const boardKeys = {
  all: ['platforms'] as const,
  list: ['platforms', 'list'] as const,
  jobTitleReadiness: ['platforms', 'job-title-readiness'] as const,
  board: (slug: string) => ['platforms', slug] as const,
  limits: (slug: string) => ['platforms', slug, 'limits'] as const,
  config: (slug: string) => ['platforms', slug, 'config'] as const,
  auth: (slug: string) => ['platforms', slug, 'auth'] as const,
};
