// The assistant's tabs and their addresses.
import { tabAddress, tabNamed } from '../../shared/domain/tabAddress';

export const ASSISTANT_PATH = '/assistant';

export const ASSISTANT_TABS = [
  { id: 'auto', label: 'Auto-answered' },
  { id: 'review', label: 'Check answers' },
  { id: 'helper', label: 'Live helper' },
] as const;

export type AssistantTab = (typeof ASSISTANT_TABS)[number]['id'];

const IDS = ASSISTANT_TABS.map((t) => t.id);

/** The tab named by `?tab=`; anything else is "auto". */
export function parseAssistantTab(value: string | null): AssistantTab {
  return tabNamed(IDS, value) ?? 'auto';
}

export function assistantTabPath(tab: AssistantTab): string {
  return tabAddress(ASSISTANT_PATH, IDS, tab);
}
