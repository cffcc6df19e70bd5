// The generators page's tabs and the addresses that open them.

export type GeneratorTab = 'cover-letter' | 'email' | 'ai-voice';

export const GENERATOR_TABS: ReadonlyArray<{ id: GeneratorTab; label: string }> = [
  { id: 'cover-letter', label: 'Cover letters' },
  { id: 'email', label: 'Email replies' },
  { id: 'ai-voice', label: 'AI Voice' },
];

const isTab = (v: string | null): v is GeneratorTab => GENERATOR_TABS.some((t) => t.id === v);

/** The tab an address opens: its `tab` value when known, else the voice tab under /settings/ai-voice. */
export function resolveTab(pathname: string, search: string): GeneratorTab {
  const tab = new URLSearchParams(search).get('tab');
  if (isTab(tab)) return tab;
  if (pathname.startsWith('/settings/ai-voice')) return 'ai-voice';
  return 'cover-letter';
}

/** The address that stands for a chosen tab. */
export function tabAddress(tab: GeneratorTab): string {
  return tab === 'cover-letter' ? '/generators' : `/generators?tab=${tab}`;
}
