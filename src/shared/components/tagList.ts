/** The list after adding typed text: trimmed, not empty, not already listed. */
export function addTag(list: readonly string[], input: string): string[] {
  const tag = input.trim();
  return tag === '' || list.includes(tag) ? [...list] : [...list, tag];
}
