// Where the page area stands after a move through the window's history. A page
// reached by a link, the sidebar, the palette or the tour opens at its top; Back
// and Forward return to where the user left that entry; a change of the address
// within one page (a tab, a filter, a search value dropped) leaves the page where
// it is, so the tab bar stays under the pointer that chose the tab.

export type Arrival = 'PUSH' | 'REPLACE' | 'POP';

export interface Spots {
  /** Where the page area stood when last seen on the entry being left. */
  leaving?: number;
  /** Where the entry arrived at was left before, if it was. */
  arriving?: number;
  /** Where the page area stands now, with the new address drawn. */
  now: number;
}

/** The scroll offset the page area moves to. */
export function scrollOnArrival(arrival: Arrival, fromPath: string | null, toPath: string, spots: Spots): number {
  if (arrival === 'POP') return spots.arriving ?? 0;
  if (fromPath !== toPath) return 0;
  // A tab drawn shorter at first has pulled the page up by now: back to where it stood.
  return Math.max(spots.now, spots.leaving ?? 0);
}

/** Where each history entry was left, by its key; the newest entries are kept. */
export class ScrollMemory {
  private readonly spots = new Map<string, number>();

  constructor(private readonly size = 200) {}

  get(key: string): number | undefined {
    return this.spots.get(key);
  }

  set(key: string, top: number): void {
    this.spots.delete(key);
    this.spots.set(key, top);
    for (const oldest of this.spots.keys()) {
      if (this.spots.size <= this.size) break;
      this.spots.delete(oldest);
    }
  }
}
