// The command palette's entries and their ranking against what the user typed.
import { matchSorter } from 'match-sorter';
import { logsPath, type BoardRecord } from '../../shared/domain/boards';

export type PaletteGroup = 'Navigation' | 'Platforms' | 'Global';

export type PaletteAction =
  | { kind: 'navigate'; to: string }
  | { kind: 'start' | 'pause' | 'stop'; board: BoardRecord }
  | { kind: 'start-all' | 'stop-all' | 'toggle-theme' };

export interface PaletteEntry {
  id: string;
  group: PaletteGroup;
  label: string;
  action: PaletteAction;
}

const NAVIGATION: readonly [string, string][] = [
  ['Dashboard', '/'],
  ['Activity', '/analytics'],
  ['Analytics', '/analytics'],
  ['Jobs', '/analytics?tab=jobs'],
  ['Pipeline', '/pipeline'],
  ['Risk check', '/analytics?tab=risk'],
  ['Filter rules', '/rules'],
  ['Your background', '/background'],
  ['Assistant', '/assistant'],
  ['Generators', '/generators'],
  ['Settings', '/settings'],
  ['AI Voice', '/generators?tab=ai-voice'],
  ['Storage', '/database'],
  ['System logs', '/database?tab=logs'],
  ['Quickstart checklist', '/quickstart'],
  ['Setup walkthrough', '/setup'],
];

/**
 * Every entry in its group's order: pages, then each board's four commands, then the global ones.
 * Until the board list is known there are no board commands, and no "all platforms" ones either.
 */
export function paletteEntries(boards: readonly BoardRecord[] | undefined): PaletteEntry[] {
  const entries: PaletteEntry[] = NAVIGATION.map(([label, to]) => ({
    id: `nav:${label}`,
    group: 'Navigation',
    label,
    action: { kind: 'navigate', to },
  }));
  for (const board of boards ?? []) {
    const { slug, name } = board;
    entries.push(
      { id: `start:${slug}`, group: 'Platforms', label: `Start ${name}`, action: { kind: 'start', board } },
      { id: `pause:${slug}`, group: 'Platforms', label: `Pause ${name}`, action: { kind: 'pause', board } },
      { id: `stop:${slug}`, group: 'Platforms', label: `Stop ${name}`, action: { kind: 'stop', board } },
      {
        id: `logs:${slug}`,
        group: 'Platforms',
        label: `Open ${name} logs`,
        action: { kind: 'navigate', to: logsPath(slug) },
      },
    );
  }
  if (boards) {
    entries.push(
      { id: 'start-all', group: 'Global', label: 'Start all platforms', action: { kind: 'start-all' } },
      { id: 'stop-all', group: 'Global', label: 'Stop all platforms', action: { kind: 'stop-all' } },
    );
  }
  entries.push(
    { id: 'toggle-theme', group: 'Global', label: 'Toggle theme', action: { kind: 'toggle-theme' } },
  );
  return entries;
}

export interface PaletteSection {
  group: PaletteGroup;
  entries: PaletteEntry[];
}

/**
 * The entries that match `query`, best first, in sections by group: a group
 * comes where its best entry ranks. Equal matches keep the table's order.
 * An empty query lists everything in the table's order.
 */
export function rankEntries(entries: readonly PaletteEntry[], query: string): PaletteSection[] {
  const q = query.trim();
  const ranked = q
    ? matchSorter(entries, q, { keys: ['label'], baseSort: (a, b) => a.index - b.index })
    : [...entries];
  const sections: PaletteSection[] = [];
  for (const entry of ranked) {
    let section = sections.find((s) => s.group === entry.group);
    if (!section) {
      section = { group: entry.group, entries: [] };
      sections.push(section);
    }
    section.entries.push(entry);
  }
  return sections;
}
