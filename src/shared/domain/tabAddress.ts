// Where a page's tabs stand: the first tab at the page's own path, every other one at `<path>?tab=<id>`.

/** The tab a `tab` value names, or null when it names none of `ids`. */
export function tabNamed<T extends string>(ids: readonly T[], value: string | null | undefined): T | null {
  return ids.find((id) => id === value) ?? null;
}

/** The tab an address's query opens: the one its `tab` names, else `fallback` (the first tab unless given). */
export function tabOfSearch<T extends string>(ids: readonly T[], search: string, fallback: T = ids[0]): T {
  return tabNamed(ids, new URLSearchParams(search).get('tab')) ?? fallback;
}

/** The address that stands for a tab. */
export function tabAddress<T extends string>(path: string, ids: readonly T[], tab: T): string {
  return tab === ids[0] ? path : `${path}?tab=${tab}`;
}
