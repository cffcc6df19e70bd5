import { describe, expect, it } from 'vitest';
import {
  appendLines,
  countLine,
  countLevels,
  exportedText,
  exportName,
  filterLines,
  fromEntry,
  fromLive,
  fromText,
  lineTime,
  mergeLines,
  normaliseLevel,
  overlapOf,
  withoutFetched,
  readFetched,
  sanitizedName,
  type Filters,
  type LogLine,
} from './logLines';
import { fetched, live, local, texts } from '../test/logLines';

const NOW = new Date(2026, 4, 1, 12, 0, 0);

describe('the time of a line', () => {
  it.each<[string, number | null]>([
    ['2026-05-01 10:00:00,123 - INFO - started', local(10, 0, 0, 123)],
    ['worker 2026-04-30T23:59:58.5 stopped', new Date(2026, 3, 30, 23, 59, 58, 500).getTime()],
    ['[09:15:00] Searching', local(9, 15, 0)],
    ['11:02:03 pm applied', local(23, 2, 3)],
    ['12:00:01 AM midnight run', local(0, 0, 1)],
    ['12:30:00 PM lunch', local(12, 30, 0)],
    ['7:05:09 INFO short hour', local(7, 5, 9)],
    ['Applied to 3 jobs at 10:00:00', null],
    ['25:00:00 not a time', null],
    ['13:00:00 PM not a time', null],
    ['no time at all', null],
  ])('%s', (text, time) => {
    expect(lineTime(text, NOW)).toBe(time);
  });
});

describe('levels, read once on the way in', () => {
  it.each<[unknown, string, string]>([
    ['warn', 'WARNING', 'warning'],
    ['WARN', 'WARNING', 'warning'],
    ['warning', 'WARNING', 'warning'],
    ['info', 'INFO', 'info'],
    [' Error ', 'ERROR', 'error'],
    ['critical', 'ERROR', 'error'],
    ['debug', 'DEBUG', 'debug'],
    ['trace', 'DEBUG', 'debug'],
    ['verbose', 'VERBOSE', 'plain'],
    [undefined, 'INFO', 'info'],
    ['', 'INFO', 'info'],
  ])('level field %j → %s (%s)', (raw, label, level) => {
    expect(normaliseLevel(raw)).toEqual({ label, level });
  });

  it.each<[string, string]>([
    ['2026-05-01 10:00:00,123 - WARNING - slow page', 'warning'],
    ['[10:00:00] info: Searching for jobs', 'info'],
    ['10:00:00 warn: retrying', 'warning'],
    ['INFO: no ERROR this time', 'info'],
    ['Submitting failed with ERROR 500', 'error'],
    ['✗ Could not submit', 'error'],
    ['⚠ Slow response', 'warning'],
    ['✓ Applied to Data Engineer', 'info'],
    ['10:00:00 DEBUG selector resolved', 'debug'],
    ['Missing info for salary', 'plain'],
    ['plain words only', 'plain'],
  ])('a line of text %j is %s', (text, level) => {
    expect(fromText(text, NOW).level).toBe(level);
  });

  it.each([
    [false, '10:00:00 WARNING CAPTCHA shown'],
    [true, '10:00:00 AM WARNING CAPTCHA shown'],
  ])('builds fetched entries and live lines alike, on one clock (12-hour %s), so both read, filter and count alike', (hour12, text) => {
    // The backend sends the fetched entry in UTC and the live one in local time: one moment.
    const at = new Date(2026, 4, 1, 10, 0, 0);
    const entry = fromEntry({ timestamp: at.toISOString(), level: 'warning', message: 'CAPTCHA shown' }, hour12);
    const live = fromLive({ type: 'log', level: 'WARN', message: 'CAPTCHA shown', timestamp: '2026-05-01 10:00:00' }, hour12);
    expect([entry.text, live?.text].map((t) => t?.replace(/\u202f/g, ' '))).toEqual([text, text]);
    expect([entry.level, live?.level]).toEqual(['warning', 'warning']);
    expect(live?.key).toBe(entry.key);
  });

  it.each<[string, unknown]>([
    ['not a log', { type: 'status', message: 'x' }],
    ['an empty message', { type: 'log', message: '' }],
    ['no message', { type: 'log' }],
    ['not an object', 'log'],
  ])('a live message that is %s is ignored', (_name, message) => {
    expect(fromLive(message, true)).toBeNull();
  });

  it('a live line without a readable time starts with its level; "INFO" when it names none', () => {
    expect(fromLive({ type: 'log', message: 'hello', timestamp: 'soon' }, true)?.text).toBe('INFO hello');
  });

  it.each<[unknown, string]>([
    [{ type: 'log', message: 'Applied', level: 'warning', platform: 'linkedin' }, 'WARNING [LINKEDIN] Applied'],
    [{ type: 'log', message: 'Started', platform: '' }, 'INFO Started'],
    [{ type: 'log', message: 'Started' }, 'INFO Started'],
  ])('the log of all boards tags a line with its board: %j', (message, text) => {
    expect(fromLive(message, true, true)?.text).toBe(text);
  });
});

describe('the initial lines', () => {
  it('reads one text, split at line breaks with empty lines dropped, or a list of entries', () => {
    expect(readFetched({ logs: 'a\r\n\n  \nb\n' }, true, NOW).map((l) => l.text)).toEqual(['a', 'b']);
    expect(readFetched({ logs: [{ timestamp: 't', level: 'error', message: 'm' }, null] }, false).map((l) => l.text)).toEqual(['ERROR m']);
    expect(readFetched({ logs: 7 }, true)).toEqual([]);
    expect(readFetched(null, true)).toEqual([]);
  });
});

describe('merging the initial lines with live ones', () => {
  it.each<[string, LogLine[], LogLine[], string[]]>([
    ['an empty buffer takes the fetch', [], [fetched(1, 'a'), fetched(2, 'b')], ['a', 'b']],
    ['live lines received meanwhile stay, after older fetched ones', [live(5, 'x')], [fetched(1, 'a'), fetched(2, 'b')], ['a', 'b', 'x']],
    ['a line both fetched and received shows once', [live(2, 'b'), live(3, 'c')], [fetched(1, 'a'), fetched(2, 'b')], ['a', 'b', 'c']],
    ['fetching again adds nothing', [live(1, 'a'), live(2, 'b')], [fetched(1, 'a'), fetched(2, 'b')], ['a', 'b']],
    ['a repeated event keeps both copies', [live(2, 'b'), live(2, 'b')], [fetched(2, 'b')], ['b', 'b']],
    ['the same message at another time is another event', [live(9, 'a')], [fetched(1, 'a')], ['a', 'a']],
  ])('%s', (_name, current, incoming, expected) => {
    expect(texts(mergeLines(current, incoming))).toEqual(expected);
  });

  // A batch of live lines still on its way when the fetch was answered holds lines the fetch holds too.
  it.each<[string, LogLine[], LogLine[], LogLine[], string[]]>([
    ['a late batch adds only what the fetch lacked', [], [fetched(1, 'a'), fetched(2, 'b')], [live(2, 'b'), live(3, 'c')], ['c']],
    ['a line received before the fetch is not dropped later', [live(2, 'b')], [fetched(1, 'a'), fetched(2, 'b')], [live(2, 'b')], ['b']],
    ['a repeated event is dropped as often as fetched, no more', [], [fetched(2, 'b')], [live(2, 'b'), live(2, 'b')], ['b']],
    ['past the newest fetched line every line is new', [], [fetched(2, 'b')], [live(3, 'c'), live(2, 'b')], ['c', 'b']],
  ])('%s', (_name, current, incoming, batch, expected) => {
    expect(texts(withoutFetched(batch, overlapOf(current, incoming)).added)).toEqual(expected);
  });

  it('forgets the fetch once a newer line arrives, and drops each fetched line once across batches', () => {
    let overlap = overlapOf([], [fetched(1, 'a'), fetched(2, 'b')]);
    const first = withoutFetched([live(1, 'a')], overlap);
    expect(first.added).toEqual([]);
    overlap = first.overlap;
    const second = withoutFetched([live(1, 'a'), live(2, 'b'), live(4, 'd')], overlap);
    expect(texts(second.added)).toEqual(['a', 'd']);
    expect(second.overlap.left.size).toBe(0);
  });

  it('keeps the newest 5,000', () => {
    const current = Array.from({ length: 3000 }, (_, i) => fetched(i, `live ${i}`));
    const older = Array.from({ length: 2500 }, (_, i) => fetched(-3000 + i, `old ${i}`));
    const merged = mergeLines(current, older);
    expect(merged).toHaveLength(5000);
    expect(texts(merged)[0]).toBe('old 500');
    expect(texts(merged)[4999]).toBe('live 2999');
  });

  it('6,000 lines arriving in one burst leave the last 5,000', () => {
    const burst = Array.from({ length: 6000 }, (_, i) => fetched(i, `b${i}`));
    const kept = appendLines([fetched(-1, 'before')], burst);
    expect(kept).toHaveLength(5000);
    expect(texts([kept[0], kept[4999]])).toEqual(['b1000', 'b5999']);
    expect(appendLines([fetched(0, 'a')], [fetched(1, 'b')])).toHaveLength(2);
  });
});

describe('filters and texts', () => {
  const lines = [
    fromText('[09:00:00] INFO Timeout waiting for page', NOW),
    fromText('2026-05-01 11:30:00 ERROR timeout on submit', NOW),
    fromText('no time, no level', NOW),
    fromEntry({ timestamp: '2026-04-20T10:00:00', level: 'warning', message: 'old warning' }, false),
  ];
  it.each<[string, Partial<Filters>, number[]]>([
    ['everything', {}, [0, 1, 2, 3]],
    ['errors', { level: 'error' }, [1]],
    ['plain lines pass only "All"', { level: 'info' }, [0]],
    ['search in any case', { search: 'Timeout' }, [0, 1]],
    ['the last hour keeps untimed lines', { window: '1h' }, [1, 2]],
    ['the last 7 days', { window: '7d' }, [0, 1, 2]],
  ])('%s', (_name, f, kept) => {
    const shown = filterLines(lines, { level: 'all', search: '', window: 'all', ...f }, NOW.getTime());
    expect(shown).toEqual(kept.map((i) => lines[i]));
  });

  // The parts of the count line add up to its total, each in its own number.
  it.each([
    ['one of each', ['INFO a', 'WARNING b', 'ERROR c'], '3 of 3 entries · 1 info · 1 warning · 1 error'],
    ['plurals', ['ERROR a', 'ERROR b', 'WARNING c', 'WARNING d'], '4 of 4 entries · 0 info · 2 warnings · 2 errors'],
    ['debug lines counted apart', ['DEBUG a', 'DEBUG b', 'INFO c'], '3 of 3 entries · 1 info · 0 warnings · 0 errors · 2 debug'],
    ['a single entry', ['ERROR a'], '1 of 1 entry · 0 info · 0 warnings · 1 error'],
  ])('the count line: %s', (_case, texts, line) => {
    const counted = texts.map((t) => fromText(t, NOW));
    expect(countLine(counted.length, counted.length, countLevels(counted))).toBe(line);
  });

  it('words the count, the export and its file names', () => {
    expect(countLine(2, 4, countLevels(lines))).toBe('2 of 4 entries · 1 info · 1 warning · 1 error · 1 other');
    expect([exportedText(1), exportedText(3)]).toEqual(['Exported 1 log line', 'Exported 3 log lines']);
    const at = new Date('2026-05-01T23:30:00-05:00');
    expect(exportName('LinkedIn', at)).toBe('LinkedIn-logs-2026-05-02.txt');
    expect(sanitizedName('linkedin', at)).toBe('corvane-logs-linkedin-2026-05-02.txt');
  });
});
