// The setup walkthrough's logic: its steps, what step 1 lists, and step 3's
// search settings and never-apply rules with the order they are saved in.
import { filtersSavedText, type RunConfig } from '../../shared/domain/runConfig';
import type { FilterRule } from '../../shared/domain/filterRules';
import type { CompletenessReport } from '../../shared/domain/profile';
import { sectionTab, type BackgroundTab } from '../../shared/domain/profile';
import { countOf } from '../../shared/domain/countText';

export const STEPS = [
  {
    id: 'background',
    label: 'Your background',
    title: 'Your background.',
    subtitle: 'What the bot needs to apply as you. Reused on every application.',
  },
  {
    id: 'sign-in',
    label: 'Sign in',
    title: 'Sign in to your sites.',
    subtitle: 'Once per site, in a real browser. The bot reuses the session from then on.',
  },
  {
    id: 'search',
    label: 'Search settings',
    title: 'Search settings & never-apply list.',
    subtitle: 'Which roles to look for — and the companies and titles the bot must never touch.',
  },
  {
    id: 'ready',
    label: 'Ready',
    title: "You're ready.",
    subtitle: 'The bot has what it needs. Watch it work from the Dashboard.',
  },
] as const;


// ---------------------------------------------------------------------------
// Step 1

export interface NeedRow {
  key: string;
  label: string;
  done: boolean;
  tab: BackgroundTab;
}

/** One row per section the report flags as blocking; done once it has left the blocking list. */
export function needRows(report: CompletenessReport): NeedRow[] {
  return Object.entries(report.sections)
    .filter(([, s]) => s.blocking)
    .map(([key, s]) => {
      const i = report.blocking.indexOf(key);
      return {
        key,
        label: s.label || (i >= 0 ? report.blockingLabels[i] : '') || key,
        done: i < 0,
        tab: sectionTab(key),
      };
    });
}

// ---------------------------------------------------------------------------
// Step 3: never-apply values

export type RuleField = 'company' | 'title';

/** Trimmed, inner runs of blanks made single. */
export const tidy = (value: string) => value.trim().replace(/\s+/g, ' ');
const same = (value: string) => tidy(value).toLowerCase();

/** The existing rules that skip a company or a title containing a value. */
export const skipRules = (rules: readonly FilterRule[]) =>
  rules.filter((r) => r.action === 'skip' && r.condition === 'contains' && (r.field === 'company' || r.field === 'title'));

/** Whether a skip rule on the same field already holds this value. */
export const covered = (rules: readonly FilterRule[], field: RuleField, value: string) =>
  skipRules(rules).some((r) => r.field === field && same(r.value) === same(value));

/** Companies of current roles to offer: tidied, each once whatever its case, none already listed or covered. */
export function employerSuggestions(
  work: readonly { company: string; current: boolean }[],
  listed: readonly string[],
  rules: readonly FilterRule[],
): string[] {
  const taken = new Set(listed.map(same));
  const out: string[] = [];
  for (const w of work) {
    if (!w.current) continue;
    const company = tidy(w.company);
    if (!company || taken.has(company.toLowerCase()) || covered(rules, 'company', company)) continue;
    taken.add(company.toLowerCase());
    out.push(company);
  }
  return out;
}

export interface RuleEntry {
  field: RuleField;
  value: string;
}

/** What to create: companies, then titles; tidied, empty ones and repeats dropped; those a rule covers counted apart. */
export function planRules(
  companies: readonly string[],
  titles: readonly string[],
  rules: readonly FilterRule[],
): { create: RuleEntry[]; existing: number } {
  const create: RuleEntry[] = [];
  const seen = new Set<string>();
  let existing = 0;
  const add = (field: RuleField, raw: string) => {
    const value = tidy(raw);
    const key = `${field}|${value.toLowerCase()}`;
    if (!value || seen.has(key)) return;
    seen.add(key);
    if (covered(rules, field, value)) existing++;
    else create.push({ field, value });
  };
  companies.forEach((c) => add('company', c));
  titles.forEach((t) => add('title', t));
  return { create, existing };
}

/** The rule a never-apply entry becomes. */
export function neverApplyRule(e: RuleEntry): FilterRule {
  return {
    id: '',
    name: e.field === 'company' ? `Never apply to ${e.value}` : `Never apply to "${e.value}" roles`,
    field: e.field,
    condition: 'contains',
    value: e.value,
    action: 'skip',
    enabled: true,
    order: NaN,
  };
}

// ---------------------------------------------------------------------------
// Step 3: the submit

export interface BoardCard {
  slug: string;
  name: string;
  /** The loaded configuration, or null while it has not loaded. */
  config: RunConfig | null;
  jobTitles: string;
  locations: string;
  edited: boolean;
}

export interface SubmitDeps {
  saveConfig: (slug: string, config: RunConfig) => Promise<string[]>;
  createRule: (rule: FilterRule) => Promise<unknown>;
  toast: (type: 'success' | 'error' | 'info', message: string) => void;
  /** A card's edits are saved. */
  onCardSaved: (slug: string) => void;
  errorText: (error: unknown) => string;
}

/**
 * Step 3's submit: each edited card's search settings in card order, then the
 * never-apply rules one after another. True when the walkthrough may go on.
 */
export async function submitSearchStep(
  cards: readonly BoardCard[],
  never: { companies: readonly string[]; titles: readonly string[]; rules: readonly FilterRule[] },
  deps: SubmitDeps,
): Promise<boolean> {
  for (const card of cards) {
    if (!card.edited) continue;
    if (!card.config) {
      deps.toast('error', `${card.name}: filters haven't loaded yet — try again in a moment.`);
      return false;
    }
    try {
      const titles = await deps.saveConfig(card.slug, { ...card.config, jobTitles: card.jobTitles, locations: card.locations });
      deps.onCardSaved(card.slug);
      deps.toast('success', filtersSavedText(titles.length, card.name));
    } catch (error) {
      deps.toast('error', `Could not save ${card.name} filters: ${deps.errorText(error)}`);
      return false;
    }
  }

  const { create, existing } = planRules(never.companies, never.titles, never.rules);
  if (create.length === 0) {
    if (existing > 0) {
      deps.toast('info', existing === 1 ? 'That never-apply rule already exists.' : 'Those never-apply rules already exist.');
    }
    return true;
  }
  let saved = 0;
  for (const entry of create) {
    try {
      await deps.createRule(neverApplyRule(entry));
      saved++;
    } catch (error) {
      deps.toast('error', `Couldn't save never-apply rules: ${deps.errorText(error)}${saved > 0 ? ` (${saved} saved)` : ''}`);
      return false;
    }
  }
  deps.toast('success', `${countOf(saved, 'never-apply rule')} added${existing > 0 ? ` · ${existing} already existed` : ''}`);
  return true;
}

/** "Searching <titles> from your profile…" while a card's titles are blank and inherited. */
export function inheritedTitles(card: BoardCard): string | null {
  if (!card.config || card.jobTitles.trim() || !card.config.jobTitlesInherited || card.config.resolvedJobTitles.length === 0) {
    return null;
  }
  return `Searching ${card.config.resolvedJobTitles.join(', ')} from your profile. Type here to use different titles for ${card.name} only.`;
}
