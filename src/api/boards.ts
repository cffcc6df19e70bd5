// The seven job boards' display names and the board list's record and status.

export const BOARD_NAMES: Readonly<Record<string, string>> = {
  indeed: 'Indeed',
  dice: 'Dice',
  linkedin: 'LinkedIn',
  glassdoor: 'Glassdoor',
  ziprecruiter: 'ZipRecruiter',
  wellfound: 'Wellfound',
  careerbuilder: 'CareerBuilder',
};

/** A board's display name; an unknown slug with its first letter upper-cased. */
export function boardDisplayName(slug: string): string {
  return BOARD_NAMES[slug] ?? (slug ? slug[0].toUpperCase() + slug.slice(1) : slug);
}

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
  tier?: string | number;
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
};
