// What the dashboard's blocker panels and machine banners show: the missing-info
// report and its hidden items, the answer check, memory and bot checks.
import { boardDisplayName, isKnownBoard } from '../../../shared/domain/boardTable';
import { asObject, num, records, scalarText } from '../../../shared/domain/json';
import { parseBackgroundTab, type BackgroundTab } from '../../../shared/domain/profile';
import { countOf } from '../../../shared/domain/countText';
import { dataOf, hasData, type ReadView } from '../../../shared/query/reads';

// ---------------------------------------------------------------------------
// Missing info

export interface MissingExample {
  title: string;
  company: string;
  platform: string;
  url: string | null;
}

export interface MissingItem {
  key: string;
  label: string;
  fixWhere: string;
  fixTab: BackgroundTab | null;
  retryable: boolean;
  count: number;
  platforms: string[];
  examples: MissingExample[];
  lastSeen: string | null;
}

export interface ProfileGap {
  key: string;
  label: string;
  why: string;
  fixWhere: string;
  fixTab: BackgroundTab | null;
}

export interface MissingInfo {
  items: MissingItem[];
  gaps: ProfileGap[];
  total: number;
}

const tab = (v: unknown): BackgroundTab | null => (typeof v === 'string' && v ? parseBackgroundTab(v) : null);

/** The report of GET /api/jobs/missing-info; entries without a key are dropped. */
export function readMissingInfo(answer: unknown): MissingInfo {
  const a = asObject(answer) ?? {};
  const items: MissingItem[] = records(a.items)
    .filter((r) => scalarText(r.key) !== '')
    .map((r) => ({
      key: scalarText(r.key),
      label: scalarText(r.label) || scalarText(r.key),
      fixWhere: scalarText(r.fix_where),
      fixTab: tab(r.fix_tab),
      retryable: r.retryable !== false,
      count: Math.max(0, num(r.count)),
      platforms: Array.isArray(r.platforms) ? r.platforms.filter((s): s is string => typeof s === 'string') : [],
      examples: records(r.examples).map((e) => ({
        title: scalarText(e.title),
        company: scalarText(e.company),
        platform: scalarText(e.platform),
        url: typeof e.url === 'string' && e.url ? e.url : null,
      })),
      lastSeen: scalarText(r.last_seen) || null,
    }));
  const gaps: ProfileGap[] = records(a.profile_gaps)
    .filter((r) => scalarText(r.key) !== '')
    .map((r) => ({
      key: scalarText(r.key),
      label: scalarText(r.label) || scalarText(r.key),
      why: scalarText(r.why),
      fixWhere: scalarText(r.fix_where),
      fixTab: tab(r.fix_tab),
    }));
  const total =
    typeof a.total === 'number' && Number.isFinite(a.total) ? a.total : items.reduce((n, i) => n + i.count, 0);
  return { items, gaps, total };
}

/** Hidden items: an item's key maps to its count when hidden, a gap's "gap:<key>" to 1. */
export type Hidden = Record<string, number>;

export const HIDDEN_KEY = 'corvane-missing-info-dismissed';
export const gapKey = (key: string) => `gap:${key}`;

/** The stored object; anything unreadable counts as nothing hidden. */
export function readHidden(raw: string | null): Hidden {
  if (raw === null) return {};
  try {
    const v = asObject(JSON.parse(raw));
    if (!v) return {};
    return Object.fromEntries(Object.entries(v).filter((e): e is [string, number] => typeof e[1] === 'number'));
  } catch {
    return {};
  }
}

export interface ShownMissingInfo {
  items: MissingItem[];
  gaps: ProfileGap[];
  /** The shown items' applications. */
  cost: number;
}

/**
 * Items that cost applications and are not hidden — hidden only while they cost
 * no more than when they were hidden — and gaps that are neither items nor hidden.
 */
export function shownMissingInfo(info: MissingInfo, hidden: Hidden): ShownMissingInfo {
  const items = info.items.filter((i) => i.count > 0 && !((hidden[i.key] ?? -1) >= i.count));
  const itemKeys = new Set(info.items.map((i) => i.key));
  const gaps = info.gaps.filter((g) => !itemKeys.has(g.key) && !(gapKey(g.key) in hidden));
  return { items, gaps, cost: items.reduce((n, i) => n + i.count, 0) };
}

export const gapsTitle = (n: number) => `Applications will fail without ${n === 1 ? 'this' : 'these'}`;
export const GAPS_TEXT =
  "Application forms ask for these. The bot won't make them up, so add them before your next run.";

export function panelHeading(shown: ShownMissingInfo): { title: string; text: string } {
  if (shown.items.length > 0) {
    return {
      title: `${countOf(shown.cost, 'application')} failed on something only you can give`,
      text: "The bot won't make these up. Add each one where it says, then retry those applications.",
    };
  }
  return { title: gapsTitle(shown.gaps.length), text: GAPS_TEXT };
}

/** "cost 3 applications · LinkedIn, Indeed". */
export function costLine(item: MissingItem): string {
  const cost = `cost ${countOf(item.count, 'application')}`;
  return item.platforms.length ? `${cost} · ${item.platforms.map(boardDisplayName).join(', ')}` : cost;
}

/** One example: its link text, and the board named after it ("" when none; a board we don't know by its slug as written). */
export function exampleText(e: MissingExample): { link: string; board: string } {
  const title = e.title.trim() ? e.title : 'Untitled job';
  return {
    link: e.company.trim() ? `${title} at ${e.company}` : title,
    board: e.platform ? ` (${isKnownBoard(e.platform) ? boardDisplayName(e.platform) : e.platform})` : '',
  };
}

/** " and 4 more" when the item costs more applications than it has examples. */
export const moreText = (item: MissingItem) =>
  item.count > item.examples.length && item.examples.length > 0 ? ` and ${item.count - item.examples.length} more` : '';

/** The success toast of "Retry these": the backend's message, else the count it queued. */
export function retriedText(answer: unknown): string {
  const a = asObject(answer);
  if (typeof a?.message === 'string' && a.message.trim()) return a.message;
  return `Queued ${countOf(Math.max(0, num(a?.requeued)), 'application')} to retry on the next run`;
}

// ---------------------------------------------------------------------------
// Answer check

/** The panel's title and text, or null when nothing is flagged. */
export function answerCheckText(wrong: number, check: number): { title: string; text: string } | null {
  if (wrong + check <= 0) return null;
  const parts = [wrong > 0 ? `${wrong} may be wrong for you` : '', check > 0 ? `${check} worth a look` : ''].filter(Boolean);
  return {
    title: `${countOf(wrong + check, 'answer')} to check`,
    text: `The AI looked over what the bot typed into forms: ${parts.join(', ')}. Fix one once and every later form uses the fix.`,
  };
}

// ---------------------------------------------------------------------------
// Memory

export interface Capacity {
  maxContexts: number | null;
  tierCap: number | null;
  limitedBy: string | null;
  availableGb: number | null;
}

export function readCapacity(answer: unknown): Capacity | null {
  const a = asObject(answer);
  if (!a) return null;
  return {
    maxContexts: num(a.max_contexts, null),
    tierCap: num(a.tier_cap, null),
    limitedBy: typeof a.limited_by === 'string' ? a.limited_by : null,
    availableGb: num(a.available_gb, null),
  };
}

/** The memory banner's lines; memory-bound wins over full; null when neither (or no data). */
export function memoryBanner(capacity: Capacity | null, running: number): { kind: 'memory' | 'full'; lines: string[] } | null {
  if (!capacity || capacity.maxContexts === null) return null;
  const max = capacity.maxContexts;
  const boards = countOf(max, 'platform');
  if (capacity.limitedBy === 'memory' && capacity.tierCap !== null && max < capacity.tierCap) {
    return {
      kind: 'memory',
      lines: [
        `You can run ${boards} at once right now.`,
        `Your machine has ${capacity.availableGb ?? '?'} GB free and each browser needs about 1.2 GB.`,
        'Running more than memory supports can crash a run — close other apps to free up RAM, then you can run more.',
      ],
    };
  }
  if (max >= 1 && running >= max) {
    return { kind: 'full', lines: [`You're at your limit of ${boards} at once.`, 'Starting another will wait until one finishes.'] };
  }
  return null;
}

// ---------------------------------------------------------------------------
// Bot checks

/** "Indeed", "Indeed and Glassdoor", "Indeed, Dice and Glassdoor". */
export function joinNames(names: readonly string[]): string {
  if (names.length <= 1) return names.join('');
  return `${names.slice(0, -1).join(', ')} and ${names[names.length - 1]}`;
}

/**
 * The bot-challenge banner's text, or null when nothing is blocked or a proxy is on.
 * Advice about a proxy only once the proxy settings were read and it is off.
 */
export function botChallengeText(answer: unknown, proxyOn: ReadView<boolean>): string[] | null {
  const list = asObject(answer)?.platforms;
  const slugs = Array.isArray(list) ? list.filter((s): s is string => typeof s === 'string' && s !== '') : [];
  if (slugs.length === 0 || dataOf(proxyOn) === true) return null;
  const several = slugs.length > 1;
  const blocked = `${joinNames(slugs.map(boardDisplayName))} ${several ? 'are' : 'is'} being blocked by a Cloudflare check.`;
  if (!hasData(proxyOn)) return [blocked];
  return [
    blocked,
    `We couldn't get past it, which usually means this device's IP has been flagged — a residential proxy fixes it, and only ${
      several ? 'these sites need' : 'this site needs'
    } one (the rest keep working as-is).`,
  ];
}
