// The risk check's wording and the activity export's file name.
import { num } from '../../../shared/domain/json';

export type RiskCategory = 'steady' | 'cautious' | 'active' | 'aggressive';

export const RISK_LEVELS: Readonly<Record<RiskCategory, { label: string; pips: string; line: string }>> = {
  steady: { label: 'Steady', pips: '●○○○', line: 'Conservative settings and recent activity. Nothing to flag.' },
  cautious: { label: 'Cautious', pips: '●●○○', line: 'Mostly conservative — one signal worth a glance.' },
  active: { label: 'Active', pips: '●●●○', line: 'Increased throughput, still within typical ranges.' },
  aggressive: { label: 'Aggressive', pips: '●●●●', line: 'Near platform-recommended ceilings on multiple signals.' },
};

export interface RiskSignals {
  category: string;
  total_points: number;
  apps_per_day_7d: number;
  platform_mix_entropy: number;
  account_age_days: number;
  night_apply_pct: number;
}

export interface SignalCard {
  title: string;
  value: string;
  line: string;
  tooltip: string;
}

export function riskLevel(category: unknown) {
  return RISK_LEVELS[(typeof category === 'string' && category in RISK_LEVELS ? category : 'steady') as RiskCategory];
}

/** The four signal cards, each worded by the first threshold it falls under. */
export function signalCards(s: Partial<RiskSignals>): SignalCard[] {
  const perDay = num(s.apps_per_day_7d);
  const x = perDay.toFixed(1);
  const mix = num(s.platform_mix_entropy);
  const age = num(s.account_age_days);
  const night = num(s.night_apply_pct);
  const p = Math.round(night * 100);
  return [
    {
      title: 'Applications per day (last 7 days)',
      value: x,
      line:
        perDay < 10
          ? `Around ${x} applies/day on average. Conservative.`
          : perDay < 25
            ? `~${x} applies/day. Moderate volume.`
            : perDay < 50
              ? `~${x} applies/day. Active throughput.`
              : `~${x} applies/day. Near platform ceilings — consider pacing.`,
      tooltip: 'Average daily applications across the past 7 days. Recruiters notice volume spikes — pacing helps.',
    },
    {
      title: 'Platform mix',
      value: `${Math.round(mix * 100)}% spread`,
      line:
        mix < 0.4
          ? 'Mostly one platform — consider spreading across a few to look more like organic search.'
          : mix < 0.7
            ? 'Spread across a few platforms.'
            : 'Well-spread across platforms.',
      tooltip: 'How evenly your applies are distributed across platforms. 100% = perfectly even across all 7.',
    },
    {
      title: 'Account age',
      value: `${age} days`,
      line:
        age < 7
          ? `New account (${age}d) — try a slow ramp-up for the first couple weeks.`
          : age < 30
            ? `${age} days of history. Building a pattern.`
            : `${age} days of history. Mature account.`,
      tooltip: 'Days since your first application. Newer accounts at high volume draw more scrutiny.',
    },
    {
      title: 'Late-night share',
      value: `${p}%`,
      line:
        night > 0.3
          ? `${p}% of applies between 9pm–6am. Recruiters sometimes flag late-night patterns — try setting scheduled windows.`
          : `${p}% of applies in evening hours. Normal range.`,
      tooltip: '% of recent applies between 9pm and 6am. Recruiters sometimes flag accounts that consistently apply at unusual hours.',
    },
  ];
}

/** "corvane-activity-90d-2026-05-09T14-03-22-123.csv": the UTC time without ":", "." or the zone. */
export function exportFileName(now: Date): string {
  const stamp = now.toISOString().replace(/[:.]/g, '-').replace(/Z.*$/, '');
  return `corvane-activity-90d-${stamp}.csv`;
}
