// The generators page's tabs and the addresses that open them.
import { tabAddress as addressOf, tabOfSearch } from '../../shared/domain/tabAddress';

export type GeneratorTab = 'cover-letter' | 'email' | 'ai-voice';

export const GENERATORS_PATH = '/generators';

export const GENERATOR_TABS: ReadonlyArray<{ id: GeneratorTab; label: string }> = [
  { id: 'cover-letter', label: 'Cover letters' },
  { id: 'email', label: 'Email replies' },
  { id: 'ai-voice', label: 'AI Voice' },
];

const IDS = GENERATOR_TABS.map((t) => t.id);

/** The tab a path opens when its query names none: the voice tab under /settings/ai-voice, else none. */
export const openingTab = (pathname: string): GeneratorTab | undefined =>
  pathname.startsWith('/settings/ai-voice') ? 'ai-voice' : undefined;

/** The tab an address opens: its `tab` value when known, else the voice tab under /settings/ai-voice. */
export function resolveTab(pathname: string, search: string): GeneratorTab {
  return tabOfSearch(IDS, search, openingTab(pathname));
}

/** The address that stands for a chosen tab. */
export function tabAddress(tab: GeneratorTab): string {
  return addressOf(GENERATORS_PATH, IDS, tab);
}
