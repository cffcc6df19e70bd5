import { parseInline, parseMarkdown } from './markdown';
import { AGREEMENT_MARKDOWN, AGREEMENT_VERSION } from './agreementText';

describe('parseMarkdown', () => {
  it('builds each block kind from a small document', () => {
    const source = [
      '<!-- editor note',
      'spanning lines -->',
      '# Title',
      '',
      '#### Deep heading',
      '##### not a heading',
      '',
      '---',
      '> first line',
      '>second line',
      '',
      '- one',
      '  continued',
      '- two',
      'after the list',
      '',
      'para line one',
      'para line two',
      '## Next',
    ].join('\n');
    expect(parseMarkdown(source)).toEqual([
      { kind: 'heading', level: 1, inlines: [{ kind: 'text', text: 'Title' }] },
      { kind: 'heading', level: 3, inlines: [{ kind: 'text', text: 'Deep heading' }] },
      { kind: 'paragraph', inlines: [{ kind: 'text', text: '##### not a heading' }] },
      { kind: 'rule' },
      { kind: 'quote', inlines: [{ kind: 'text', text: 'first line second line' }] },
      { kind: 'list', items: [[{ kind: 'text', text: 'one continued' }], [{ kind: 'text', text: 'two' }]] },
      { kind: 'paragraph', inlines: [{ kind: 'text', text: 'after the list' }] },
      { kind: 'paragraph', inlines: [{ kind: 'text', text: 'para line one para line two' }] },
      { kind: 'heading', level: 2, inlines: [{ kind: 'text', text: 'Next' }] },
    ]);
  });

  it.each([
    ['**bold** rest', [{ kind: 'bold', text: 'bold' }, { kind: 'text', text: ' rest' }]],
    ['a **b** c', [{ kind: 'text', text: 'a ' }, { kind: 'bold', text: 'b' }, { kind: 'text', text: ' c' }]],
    ['empty **** stays', [{ kind: 'text', text: 'empty **** stays' }]],
    ['run `npm test` now', [{ kind: 'text', text: 'run ' }, { kind: 'code', text: 'npm test' }, { kind: 'text', text: ' now' }]],
  ])('inline %s', (text, expected) => {
    expect(parseInline(text)).toEqual(expected);
  });

  it('reads the agreement: title, bold version line, summary quote, no comments left', () => {
    const blocks = parseMarkdown(AGREEMENT_MARKDOWN);
    expect(blocks[0]).toEqual({
      kind: 'heading',
      level: 1,
      inlines: [{ kind: 'text', text: 'Corvane End User License Agreement' }],
    });
    expect(blocks[1]).toEqual({ kind: 'paragraph', inlines: [{ kind: 'bold', text: `Version: ${AGREEMENT_VERSION}` }] });
    expect(blocks[2].kind).toBe('quote');
    expect(JSON.stringify(blocks)).not.toContain('<!--');
  });
});
