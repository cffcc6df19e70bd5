import { describe, expect, it } from 'vitest';
import { exportFileName, riskLevel, signalCards } from './risk';

const card = (i: number, signals: Record<string, number>) => signalCards(signals)[i];

describe('risk signals', () => {
  it.each([
    [9.94, 'Around 9.9 applies/day on average. Conservative.'],
    [10, '~10.0 applies/day. Moderate volume.'],
    [24.9, '~24.9 applies/day. Moderate volume.'],
    [25, '~25.0 applies/day. Active throughput.'],
    [50, '~50.0 applies/day. Near platform ceilings — consider pacing.'],
  ])('words %d applications a day', (perDay, line) => {
    expect(card(0, { apps_per_day_7d: perDay }).line).toBe(line);
  });

  it.each([
    [0.39, '39% spread', 'Mostly one platform — consider spreading across a few to look more like organic search.'],
    [0.4, '40% spread', 'Spread across a few platforms.'],
    [0.7, '70% spread', 'Well-spread across platforms.'],
  ])('words a platform mix of %d', (mix, value, line) => {
    expect(card(1, { platform_mix_entropy: mix })).toMatchObject({ value, line });
  });

  it.each([
    [6, 'New account (6d) — try a slow ramp-up for the first couple weeks.'],
    [7, '7 days of history. Building a pattern.'],
    [30, '30 days of history. Mature account.'],
  ])('words an account age of %d days', (age, line) => {
    expect(card(2, { account_age_days: age }).line).toBe(line);
  });

  it.each([
    [0.3, '30%', '30% of applies in evening hours. Normal range.'],
    [0.301, '30%', '30% of applies between 9pm–6am. Recruiters sometimes flag late-night patterns — try setting scheduled windows.'],
    [0.456, '46%', '46% of applies between 9pm–6am. Recruiters sometimes flag late-night patterns — try setting scheduled windows.'],
  ])('words a late-night share of %d', (night, value, line) => {
    expect(card(3, { night_apply_pct: night })).toMatchObject({ value, line });
  });

  it('falls back to the calmest level for an unknown category', () => {
    expect(riskLevel('aggressive').pips).toBe('●●●●');
    expect(riskLevel('extreme').label).toBe('Steady');
  });
});

describe('activity export', () => {
  it('names the file from the UTC time without ":" or "." before ".csv"', () => {
    const name = exportFileName(new Date(Date.UTC(2026, 4, 9, 14, 3, 22, 123)));
    expect(name).toBe('corvane-activity-90d-2026-05-09T14-03-22-123.csv');
    expect(name.slice(0, -4)).not.toMatch(/[:.]/);
  });
});
