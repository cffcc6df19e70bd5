import { describe, expect, it } from 'vitest';
import { countLevels, filterLines, fromEntry, readFetched } from '../../shared/domain/logLines';
import { linkState, logExportName, noneOfLevel, summaryText } from './logs';

describe('the log of all boards', () => {
  it('reads the recent entries with their levels normalised, whatever case the backend gives', () => {
    const lines = readFetched({
      logs: [
        { timestamp: '2026-05-01T09:00:00', level: 'warning', message: 'slow page' },
        { timestamp: '2026-05-01T09:01:00', level: 'Error', message: 'CAPTCHA unsolved' },
        { timestamp: '2026-05-01T09:02:00', level: 'warn', message: 'backing off' },
        { timestamp: '2026-05-01T09:03:00', level: 'info', message: 'an INFO-looking ERROR in the text' },
      ],
    }, false);
    expect(lines.map((l) => l.text)).toEqual([
      '09:00:00 WARNING slow page',
      '09:01:00 ERROR CAPTCHA unsolved',
      '09:02:00 WARNING backing off',
      '09:03:00 INFO an INFO-looking ERROR in the text',
    ]);
    expect(countLevels(lines)).toEqual({ info: 1, warning: 2, error: 1, debug: 0, plain: 0 });
    expect(filterLines(lines, { level: 'warning', search: '', window: 'all' }, 0)).toHaveLength(2);
    expect(filterLines(lines, { level: 'error', search: '', window: 'all' }, 0)).toEqual([lines[1]]);
  });

  it.each([
    [true, 'open', 'paused'],
    [false, 'open', 'live'],
    [false, 'connecting', 'connecting…'],
    [false, 'closed', 'offline'],
    [false, 'error', 'offline'],
  ] as const)('paused %s, socket %s: %s', (paused, status, text) => {
    expect(linkState(paused, status)).toBe(text);
  });

  it('words the summary, the empty filter and the export', () => {
    const lines = [fromEntry({ level: 'info', message: 'a' }, true), fromEntry({ level: 'error', message: 'b' }, true)];
    expect(summaryText(2, countLevels(lines), 'live')).toBe('2 entries • 1 info • 0 warnings • 1 error • live');
    const debug = [fromEntry({ level: 'debug', message: 'a' }, true), fromEntry({ level: 'warning', message: 'b' }, true)];
    expect(summaryText(2, countLevels(debug), 'paused')).toBe('2 entries • 0 info • 1 warning • 0 errors • 1 debug • paused');
    expect(noneOfLevel('warning')).toBe('No warning entries');
    expect(logExportName(new Date('2026-05-09T23:30:00Z'))).toBe('logs-2026-05-09.log');
  });
});
