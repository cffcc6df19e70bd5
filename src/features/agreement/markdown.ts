// The small Markdown subset the agreement is written in.

export type Inline =
  | { kind: 'text'; text: string }
  | { kind: 'bold'; text: string }
  | { kind: 'code'; text: string };

export type Block =
  | { kind: 'heading'; level: 1 | 2 | 3; inlines: Inline[] }
  | { kind: 'rule' }
  | { kind: 'quote'; inlines: Inline[] }
  | { kind: 'list'; items: Inline[][] }
  | { kind: 'paragraph'; inlines: Inline[] };

const HEADING = /^(#{1,4}) (.*)$/;
const RULE = /^-{3,}\s*$/;
const LIST_ITEM = /^- /;

function isBlank(line: string): boolean {
  return line.trim() === '';
}

function startsBlock(line: string): boolean {
  return HEADING.test(line) || RULE.test(line) || line.startsWith('>') || LIST_ITEM.test(line);
}

export function stripComments(source: string): string {
  return source.replace(/<!--[\s\S]*?-->/g, '');
}

export function parseInline(text: string): Inline[] {
  const out: Inline[] = [];
  const pattern = /\*\*(.+?)\*\*|`([^`]+)`/g;
  let last = 0;
  for (let m = pattern.exec(text); m; m = pattern.exec(text)) {
    if (m.index > last) out.push({ kind: 'text', text: text.slice(last, m.index) });
    if (m[1] !== undefined) out.push({ kind: 'bold', text: m[1] });
    else out.push({ kind: 'code', text: m[2] });
    last = m.index + m[0].length;
  }
  if (last < text.length) out.push({ kind: 'text', text: text.slice(last) });
  return out;
}

export function parseMarkdown(source: string): Block[] {
  const lines = stripComments(source).replace(/\r\n?/g, '\n').split('\n');
  const blocks: Block[] = [];
  let i = 0;
  while (i < lines.length) {
    const line = lines[i];
    if (isBlank(line)) {
      i++;
      continue;
    }
    const heading = HEADING.exec(line);
    if (heading) {
      const level = Math.min(heading[1].length, 3) as 1 | 2 | 3;
      blocks.push({ kind: 'heading', level, inlines: parseInline(heading[2].trim()) });
      i++;
      continue;
    }
    if (RULE.test(line)) {
      blocks.push({ kind: 'rule' });
      i++;
      continue;
    }
    if (line.startsWith('>')) {
      const parts: string[] = [];
      while (i < lines.length && lines[i].startsWith('>')) {
        parts.push(lines[i].replace(/^> ?/, ''));
        i++;
      }
      blocks.push({ kind: 'quote', inlines: parseInline(parts.join(' ').trim()) });
      continue;
    }
    if (LIST_ITEM.test(line)) {
      const items: string[][] = [];
      while (i < lines.length && !isBlank(lines[i])) {
        const current = lines[i];
        if (LIST_ITEM.test(current)) items.push([current.slice(2).trim()]);
        else if (/^\s/.test(current)) items[items.length - 1].push(current.trim());
        else break;
        i++;
      }
      blocks.push({ kind: 'list', items: items.map((parts) => parseInline(parts.join(' '))) });
      continue;
    }
    const parts: string[] = [];
    while (i < lines.length && !isBlank(lines[i]) && (parts.length === 0 || !startsBlock(lines[i]))) {
      parts.push(lines[i].trim());
      i++;
    }
    blocks.push({ kind: 'paragraph', inlines: parseInline(parts.join(' ')) });
  }
  return blocks;
}
