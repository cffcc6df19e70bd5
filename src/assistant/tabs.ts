// The assistant's tabs and their addresses.

export const ASSISTANT_TABS = [
  { id: 'auto', label: 'Auto-answered' },
  { id: 'review', label: 'Check answers' },
  { id: 'helper', label: 'Live helper' },
] as const;

export type AssistantTab = (typeof ASSISTANT_TABS)[number]['id'];

/** The tab named by `?tab=`; anything else is "auto". */
export function parseAssistantTab(value: string | null): AssistantTab {
  return ASSISTANT_TABS.some((t) => t.id === value) ? (value as AssistantTab) : 'auto';
}

export function assistantTabPath(tab: AssistantTab): string {
  return tab === 'auto' ? '/assistant' : `/assistant?tab=${tab}`;
}
