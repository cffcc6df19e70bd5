// Demo applications: a deterministic generator of consistent records (the same
// size and clock give the same list), and everything derived from them: the job
// statistics, the analytics series, the risk signals and the activity export.
import { BOARDS } from '../state.mjs';

export const DEFAULT_APPLICATIONS = 360;
export const MAX_APPLICATIONS = 100_000;

const TITLES = [
  'Senior Software Engineer', 'Frontend Engineer', 'Backend Engineer', 'Full Stack Developer',
  'Platform Engineer', 'Site Reliability Engineer', 'Data Engineer', 'Staff Engineer',
  'Engineering Manager', 'DevOps Engineer', 'Mobile Developer', 'QA Automation Engineer',
  'Machine Learning Engineer', 'Solutions Architect',
];
const COMPANIES = [
  'Acme Corp', 'Globex', 'Initech', 'Umbrella Health', 'Hooli', 'Stark Industries', 'Wayne Enterprises',
  'Wonka Labs', 'Cyberdyne', 'Soylent Foods', 'Tyrell Systems', 'Vandelay Imports', 'Pied Piper',
  'Aperture Science', 'Black Mesa', 'Massive Dynamic', 'Oscorp', 'Gringotts Financial', 'Monarch Solutions',
  'Blue Sun', 'Nakatomi Trading', 'Dunder Mifflin', 'Prestige Worldwide', 'Sterling Cooper', 'Bluth Company',
  'Los Pollos Hermanos', 'Krusty Krab Tech', 'Duff Analytics', 'Virtucon', 'Octan Energy', '',
];
const LOCATIONS = [
  'Remote', 'New York, NY', 'San Francisco, CA', 'Austin, TX', 'Seattle, WA', 'Boston, MA', 'Chicago, IL',
  'Denver, CO', 'Atlanta, GA', 'Portland, OR', 'Toronto, ON', 'London, UK', '',
];
const FAIL_REASONS = [
  'CAPTCHA challenge not solved',
  'Required question had no saved answer',
  'Application form changed mid-way',
  'Session expired — sign in again',
  'Upload of the résumé was rejected',
  'Timed out waiting for the page',
];
const SKIP_REASONS = [
  'Matched a never-apply rule',
  'Already applied to this posting',
  'Salary below your minimum',
  'Requires a security clearance',
];
// Weights of the boards, in BOARDS order.
const BOARD_WEIGHTS = [30, 14, 22, 12, 10, 7, 5];
const OUTCOME_ROLL = [
  ['rejected', 0.12], ['responded', 0.12], ['interviewed', 0.06], ['offer', 0.02], ['landed', 0.012],
];

/** A small seeded random source (mulberry32). */
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const pick = (rand, list) => list[Math.floor(rand() * list.length)];

function weighted(rand, list, weights) {
  const total = weights.reduce((a, b) => a + b, 0);
  let r = rand() * total;
  for (let i = 0; i < list.length; i++) {
    r -= weights[i];
    if (r < 0) return list[i];
  }
  return list[list.length - 1];
}

const pad = (n) => String(n).padStart(2, '0');

/** A local time as the backend writes it: "YYYY-MM-DD HH:MM:SS". */
export function backendTime(d) {
  return `${localDate(d)} ${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}`;
}

export function localDate(d) {
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

/** The time of a record's applied date (applied, else added); null when it does not parse. */
export function recordTime(r) {
  const text = r.applied_date || r.date_added;
  if (typeof text !== 'string' || !text) return null;
  const d = new Date(text.includes('T') ? text : text.replace(' ', 'T'));
  return Number.isNaN(d.getTime()) ? null : d;
}

/**
 * `count` applications spread over the days before `now`, oldest first, with
 * ids 1..count. Every record is found; most were applied, some failed or were
 * skipped, the newest ones (and a few stale ones) still wait in the queue.
 */
export function generateApplications(count, { now = new Date(), seed = 7 } = {}) {
  const n = Math.max(0, Math.min(MAX_APPLICATIONS, Math.floor(count)));
  const rand = random(seed);
  const spanDays = Math.max(21, Math.min(365, Math.ceil(n / 5)));
  const spanMs = spanDays * 86_400_000;
  const out = [];
  for (let i = 0; i < n; i++) {
    const age = ((n - 1 - i) / Math.max(1, n)) * spanMs;
    const day = new Date(now.getTime() - age);
    // Daytime mostly, some late evenings and nights.
    const night = rand() < 0.1;
    const hour = night ? pick(rand, [21, 22, 23, 0, 1, 5]) : 8 + Math.floor(rand() * 12);
    const at = new Date(day.getFullYear(), day.getMonth(), day.getDate(), hour, Math.floor(rand() * 60), Math.floor(rand() * 60));
    if (at > now) at.setTime(now.getTime() - Math.floor(rand() * 3_600_000));
    const platform = weighted(rand, BOARDS, BOARD_WEIGHTS);
    const id = i + 1;
    const recent = now - at < 86_400_000;
    const roll = rand();
    let status;
    if (recent && roll < 0.35) status = 'in_progress';
    else if (roll < 0.05) status = 'in_progress';
    else if (roll < 0.17) status = 'failed';
    else if (roll < 0.25) status = 'skipped';
    else status = 'completed';

    let outcome = null;
    if (status === 'completed') {
      let r = rand();
      for (const [value, share] of OUTCOME_ROLL) {
        if (r < share) {
          outcome = value;
          break;
        }
        r -= share;
      }
    }
    const time = backendTime(at);
    const record = {
      id,
      job_title: pick(rand, TITLES),
      company: pick(rand, COMPANIES),
      location: pick(rand, LOCATIONS),
      platform,
      url: `https://jobs.example.com/${platform}/${id}`,
      application_status: status,
      applied_date: status === 'completed' ? time : null,
      date_added: time,
      error_message: status === 'failed' ? pick(rand, FAIL_REASONS) : status === 'skipped' ? pick(rand, SKIP_REASONS) : null,
      outcome,
    };
    // Now and then the backend recorded a date that cannot be read.
    if (i % 397 === 396) {
      record.applied_date = 'unknown';
      record.date_added = 'unknown';
    }
    out.push(record);
  }
  return out;
}

/** Replaces the demo applications with `size` fresh ones. */
export function seedApplications(state, size, options) {
  const n = Number(size);
  if (!Number.isInteger(n) || n < 0 || n > MAX_APPLICATIONS) {
    throw new RangeError(`applications must be a whole number from 0 to ${MAX_APPLICATIONS}`);
  }
  state.applications = generateApplications(n, options);
  state.nextApplicationId = n + 1;
  return n;
}

/**
 * Replies read from the inbox move the newest applied cards that have no outcome
 * yet: a rejection, an interview invite or an offer, in turn. Gives the outcomes set.
 */
export function moveByReplies(state, count) {
  const kinds = ['rejected', 'interviewed', 'offer'];
  const moved = [];
  for (let i = (state.applications ?? []).length - 1; i >= 0 && moved.length < count; i--) {
    const r = state.applications[i];
    if (r.application_status !== 'completed' || r.outcome !== null) continue;
    state.repliesRead = (state.repliesRead ?? 0) + 1;
    r.outcome = kinds[state.repliesRead % kinds.length];
    moved.push(r.outcome);
  }
  return moved;
}

// ---- Derived figures ------------------------------------------------------

/** The records of a range (`days` local calendar days up to today; null = all) and a board. */
export function inRange(apps, { days = null, platform = null } = {}, now = new Date()) {
  const from = days === null ? null : localDate(new Date(now.getFullYear(), now.getMonth(), now.getDate() - (days - 1)));
  return apps.filter((r) => {
    if (platform && r.platform !== platform) return false;
    if (from === null) return true;
    const t = recordTime(r);
    return t !== null && localDate(t) >= from;
  });
}

function totals(apps) {
  const t = { total_applied: 0, total_failed: 0, total_skipped: 0, total_jobs_found: apps.length };
  for (const r of apps) {
    if (r.application_status === 'completed') t.total_applied++;
    else if (r.application_status === 'failed') t.total_failed++;
    else if (r.application_status === 'skipped') t.total_skipped++;
  }
  return t;
}

/** The job statistics of every application held. */
export function jobStats(apps) {
  const t = totals(apps);
  return {
    total: apps.length,
    applied: t.total_applied,
    failed: t.total_failed,
    pending: apps.filter((r) => r.application_status === 'in_progress').length,
  };
}

function perBoard(apps) {
  const boards = new Map();
  for (const r of apps) {
    if (!boards.has(r.platform)) boards.set(r.platform, []);
    boards.get(r.platform).push(r);
  }
  return [...boards.entries()]
    .sort(([a], [b]) => BOARDS.indexOf(a) - BOARDS.indexOf(b))
    .map(([platform, list]) => {
      const { total_applied, total_failed, total_skipped } = totals(list);
      return { platform, total_applied, total_failed, total_skipped };
    });
}

export function overview(apps) {
  return { overall: totals(apps), platforms: perBoard(apps) };
}

export function boardStats(apps) {
  return { stats: totals(apps), platforms: perBoard(apps) };
}

function countBy(apps, keyOf) {
  const m = new Map();
  for (const r of apps) {
    const k = keyOf(r);
    if (k === null || k === undefined) continue;
    m.set(k, (m.get(k) ?? 0) + 1);
  }
  return m;
}

const byCountDesc = (m, name) =>
  [...m.entries()].sort((a, b) => b[1] - a[1] || String(a[0]).localeCompare(String(b[0]))).map(([k, total]) => ({ [name]: k, total }));

const applied = (apps) => apps.filter((r) => r.application_status === 'completed');
const dayOf = (r) => {
  const t = recordTime(r);
  return t ? localDate(t) : null;
};

export function daily(apps) {
  const m = countBy(applied(apps), dayOf);
  return { daily_stats: [...m.entries()].sort().map(([date, jobs_applied]) => ({ date, jobs_applied })) };
}

export function successRateDaily(apps) {
  const done = countBy(applied(apps), dayOf);
  const failed = countBy(apps.filter((r) => r.application_status === 'failed'), dayOf);
  const days = [...new Set([...done.keys(), ...failed.keys()])].sort();
  return {
    daily: days.map((date) => {
      const a = done.get(date) ?? 0;
      const f = failed.get(date) ?? 0;
      return { date, success_rate: Math.round((a / (a + f)) * 1000) / 10 };
    }),
  };
}

export function reasons(apps) {
  const groups = new Map();
  for (const r of apps) {
    if (r.application_status !== 'failed' || !r.error_message) continue;
    const g = groups.get(r.error_message) ?? { reason: r.error_message, count: 0, examples: [] };
    g.count++;
    if (g.examples.length < 3) g.examples.push(`${r.job_title} at ${r.company || 'an unnamed company'}`);
    groups.set(r.error_message, g);
  }
  return { reasons: [...groups.values()].sort((a, b) => b.count - a.count) };
}

/** One run per board and day that applied to something. */
export function sessions(apps) {
  const m = new Map();
  for (const r of apps) {
    const day = dayOf(r);
    if (!day) continue;
    const key = `${r.platform}|${day}`;
    const s = m.get(key) ?? { platform: r.platform, started_at: day, jobs_applied: 0 };
    if (r.application_status === 'completed') s.jobs_applied++;
    m.set(key, s);
  }
  return { sessions: [...m.values()].sort((a, b) => (a.started_at < b.started_at ? 1 : -1)) };
}

export const locations = (apps) => ({ locations: byCountDesc(countBy(applied(apps), (r) => r.location || null), 'location') });
export const jobTitles = (apps) => ({ job_titles: byCountDesc(countBy(apps, (r) => r.job_title || null), 'title') });
export const companies = (apps) => ({ companies: byCountDesc(countBy(apps, (r) => r.company || null), 'company') });

export function hourly(apps) {
  const m = countBy(applied(apps), (r) => recordTime(r)?.getHours() ?? null);
  return { hourly: [...m.entries()].sort((a, b) => a[0] - b[0]).map(([hour, n]) => ({ hour, applied: n })) };
}

export function heatmap(apps) {
  const m = countBy(applied(apps), dayOf);
  return { heatmap: [...m.entries()].sort().map(([day, count]) => ({ day, count })) };
}

/** How aggressive the last week looks, scored out of 7 points. */
export function riskSignals(apps, now = new Date()) {
  const week = applied(inRange(apps, { days: 7 }, now));
  const perDay = week.length / 7;
  const boardCounts = [...countBy(week, (r) => r.platform).values()];
  let entropy = 0;
  for (const c of boardCounts) {
    const p = c / week.length;
    entropy -= p * Math.log(p);
  }
  const mix = week.length ? entropy / Math.log(BOARDS.length) : 0;
  let first = now.getTime();
  for (const r of apps) first = Math.min(first, recordTime(r)?.getTime() ?? first);
  const ageDays = Math.floor((now.getTime() - first) / 86_400_000);
  const nights = week.filter((r) => {
    const h = recordTime(r).getHours();
    return h >= 21 || h < 6;
  }).length;
  const night = week.length ? nights / week.length : 0;
  const points =
    (perDay >= 50 ? 3 : perDay >= 25 ? 2 : perDay >= 10 ? 1 : 0) +
    (mix < 0.4 ? 1 : 0) +
    (ageDays < 7 ? 2 : ageDays < 30 ? 1 : 0) +
    (night > 0.3 ? 1 : 0);
  const category = points >= 5 ? 'aggressive' : points >= 3 ? 'active' : points >= 1 ? 'cautious' : 'steady';
  return {
    category,
    total_points: points,
    apps_per_day_7d: Math.round(perDay * 100) / 100,
    platform_mix_entropy: Math.round(mix * 1000) / 1000,
    account_age_days: ageDays,
    night_apply_pct: Math.round(night * 1000) / 1000,
  };
}

const csvCell = (v) => {
  const s = v === null || v === undefined ? '' : String(v);
  // Quote when needed; a leading formula character is neutralised for spreadsheets.
  const safe = /^[=+\-@]/.test(s) ? `'${s}` : s;
  return /[",\n\r]/.test(safe) ? `"${safe.replace(/"/g, '""')}"` : safe;
};

/** The last 90 days of activity as CSV, newest first. */
export function activityCsv(apps, now = new Date()) {
  const rows = inRange(apps, { days: 90 }, now)
    .slice()
    .sort((a, b) => (recordTime(b)?.getTime() ?? 0) - (recordTime(a)?.getTime() ?? 0));
  const header = ['id', 'date', 'platform', 'company', 'job_title', 'location', 'status', 'outcome', 'reason'];
  const lines = [header.join(',')];
  for (const r of rows) {
    lines.push(
      [r.id, r.applied_date || r.date_added, r.platform, r.company, r.job_title, r.location, r.application_status, r.outcome, r.error_message]
        .map(csvCell)
        .join(','),
    );
  }
  return lines.join('\r\n') + '\r\n';
}
