// Demo data of the job boards: caps, search settings, pace, proxy routing and sign-ins.
import { BOARDS } from '../state.mjs';

const RISK_TIPS = {
  indeed: 'Indeed is quick to show CAPTCHAs — keep runs short and spread them out.',
  dice: 'Dice signs you out when its browser closes; save your sign-in so runs can log in.',
  linkedin: 'LinkedIn watches for bursts — a direct connection and a slow pace help most.',
  glassdoor: 'Glassdoor may ask you to verify by e-mail after a few runs.',
  ziprecruiter: 'ZipRecruiter rate-limits one-click applies — stay under 20 a day at first.',
  wellfound: 'Wellfound is relaxed about pace, but startups read every application.',
  careerbuilder: 'CareerBuilder rarely blocks, but long runs can time out — keep them modest.',
};

const DAY = 86_400;

/** What a demo run applies to. */
export const RUN_TITLES = ['Software Engineer', 'Backend Developer', 'Platform Engineer', 'Site Reliability Engineer'];
export const RUN_COMPANIES = ['Northwind Labs', 'Blue Harbor', 'Lumen Works', 'Cobalt Systems', 'Fernhill Health'];

function runConfig(jobTitles = '') {
  return {
    jobTitles,
    locations: 'Remote',
    maxDistance: '50',
    excludeKeywords: '',
    minSalary: '',
    salaryRange: 'any',
    jobType: 'full-time',
    experienceLevels: ['mid', 'senior'],
    enabled: true,
  };
}

/** The boards' settings and sign-ins, for the shared board records `boards`. */
export function createBoardConfig(boards) {
  const nowSecs = Math.floor(Date.now() / 1000);
  const state = {
    // A signed-in board whose saved session the backend reports expired.
    signinNeeded: ['glassdoor'],
    profileJobTitles: ['Software Engineer', 'Backend Developer'],
    maxConcurrent: 3,
    runTiming: { progressMs: 4000, stopMs: 1200 },
    limits: {},
    runConfigs: {},
    auth: {},
  };
  for (const slug of BOARDS) {
    state.limits[slug] = {
      default: 15,
      override: null,
      applied_today: 0,
      risk_tip: RISK_TIPS[slug],
      risk_warning_acknowledged: false,
    };
    state.runConfigs[slug] = runConfig();
    state.auth[slug] = { verified_at: boards[slug].cookies_available ? nowSecs - 3 * DAY : null, browserOpen: false };
  }
  state.limits.linkedin.override = 25;
  state.limits.linkedin.applied_today = 6;
  state.limits.linkedin.risk_warning_acknowledged = true;
  state.limits.indeed.applied_today = 2;
  state.limits.indeed.risk_warning_acknowledged = true;
  state.runConfigs.linkedin = runConfig('Staff Engineer, Platform Engineer');
  state.auth.dice.verified_at = nowSecs - 2 * 3600;

  state.speed = { delay_multiplier: 1, ...Object.fromEntries(BOARDS.map((s) => [s, 'slow'])) };
  state.speed.wellfound = 'medium';
  state.jobSearch = {
    location: 'Remote',
    num_jobs_to_apply: { linkedin: 15, indeed: 10 },
    profile_name: 'Default',
    profile_id: 1,
  };
  state.proxy = {
    enabled: true,
    host: 'proxy.example.net',
    port: '8080',
    username: 'corvane',
    password: 'demo-secret',
    country: 'US',
    disabled_platforms: ['linkedin'],
  };
  state.savedSignIn = { dice: null };
  return state;
}
