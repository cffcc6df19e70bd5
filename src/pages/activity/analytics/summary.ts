// The activity summary and the weekly goal.
import type { Range } from './ranges';
import { num } from '../../../shared/domain/json';

export interface Totals {
  applied: number;
  failed: number;
  skipped: number;
  found: number;
}

export interface ActivitySummary {
  totalApplications: number;
  jobsScraped: number;
  jobsPending: number;
  /** Applications per day over the range. */
  dailyAverage: number;
  /** Percentage with one decimal. */
  successRate: number;
}

/** Rounds half up to one decimal, clear of binary fractions (1.15 gives 1.2). */
export function roundOneDecimal(x: number): number {
  return Math.floor(Number((x * 10).toPrecision(12)) + 0.5) / 10;
}

/** The four totals of the overview (`overall`) or of one board (`stats`). */
export function readTotals(source: unknown): Totals {
  const s = (source ?? {}) as Record<string, unknown>;
  return { applied: num(s.total_applied), failed: num(s.total_failed), skipped: num(s.total_skipped), found: num(s.total_jobs_found) };
}

export function activitySummary(t: Totals, range: Range): ActivitySummary {
  const processed = t.applied + t.failed + t.skipped;
  return {
    totalApplications: t.applied,
    jobsScraped: t.found,
    jobsPending: Math.max(0, t.found - processed),
    dailyAverage: range.days > 0 ? t.applied / range.days : 0,
    successRate: processed > 0 ? roundOneDecimal((t.applied / processed) * 100) : 0,
  };
}

export const hasActivity = (s: ActivitySummary): boolean => s.totalApplications > 0 || s.jobsScraped > 0;

// ---- Weekly goal ---------------------------------------------------------

export const GOAL_KEY = 'corvane_weekly_goal';
export const DEFAULT_GOAL = 50;

/** The stored goal: a whole number of at least 1, else the default. */
export function storedGoal(text: string | null): number {
  if (text === null || !/^\s*\d+\s*$/.test(text)) return DEFAULT_GOAL;
  const n = Number(text);
  return n >= 1 ? n : DEFAULT_GOAL;
}

/** What saving the goal field keeps: its integer, the current goal for 0 or nothing, at least 1. */
export function parseGoalInput(text: string, current: number): number {
  const n = Number.parseInt(text, 10);
  if (Number.isNaN(n) || n === 0) return Math.max(1, current);
  return Math.max(1, n);
}

/** The week's count: the trend's sum over the 7-day range once loaded, else seven days at the average. */
export function weeklyActual(range: Range, trend: readonly { applied: number }[] | undefined, dailyAverage: number): number {
  if (range.key === '7days' && trend) return trend.reduce((n, p) => n + p.applied, 0);
  return Math.round(dailyAverage * 7);
}

export function goalProgress(actual: number, goal: number): number {
  return goal > 0 ? Math.min(100, Math.round((actual / goal) * 100)) : 0;
}

export function goalColour(progress: number): string {
  if (progress >= 100) return '--success';
  if (progress >= 60) return '--warning';
  return '--accent-primary';
}
