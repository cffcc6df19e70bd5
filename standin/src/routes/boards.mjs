// Job boards: run actions, caps, search settings, pace, jobs per run, proxy routing and sign-in.
import { backendTime } from '../data/applications.mjs';
import { createBoardConfig, RUN_COMPANIES, RUN_TITLES } from '../data/boards.mjs';
import { HttpError } from '../router.mjs';

const NAMES = {
  indeed: 'Indeed',
  dice: 'Dice',
  linkedin: 'LinkedIn',
  glassdoor: 'Glassdoor',
  ziprecruiter: 'ZipRecruiter',
  wellfound: 'Wellfound',
  careerbuilder: 'CareerBuilder',
};
const PACES = new Set(['slow', 'medium', 'fast']);
const LEVELS = ['entry', 'mid', 'senior', 'manager', 'executive'];
const HOLDS_BROWSER = new Set(['starting', 'running', 'paused', 'pausing', 'stopping']);
const CONFIG_TEXT_FIELDS = ['jobTitles', 'locations', 'maxDistance', 'excludeKeywords', 'minSalary', 'salaryRange', 'jobType'];

const splitTitles = (text) =>
  String(text ?? '')
    .split(',')
    .map((t) => t.trim())
    .filter(Boolean);

const isWhole = (n, lo, hi) => Number.isInteger(n) && n >= lo && n <= hi;

function asObject(body) {
  if (!body || typeof body !== 'object' || Array.isArray(body)) throw new HttpError(422, 'Expected a JSON object');
  return body;
}

export function register(router, state, { push, jobsStatusMessage, onClose }) {
  state.boardConfig ??= createBoardConfig(state.boards);
  const cfg = state.boardConfig;

  const boardOf = (slug) => {
    const b = state.boards[slug];
    if (!b) throw new HttpError(404, `Unknown platform: ${slug}`);
    return b;
  };
  const effectiveCap = (slug) => cfg.limits[slug].override ?? cfg.limits[slug].default;
  const broadcast = () => push('/ws/jobs/status', jobsStatusMessage());

  // Each application a run makes joins the jobs list, which the page is told about.
  const recordApplication = (slug) => {
    if (!Array.isArray(state.applications)) return;
    const id = state.nextApplicationId ?? state.applications.length + 1;
    state.nextApplicationId = id + 1;
    const now = backendTime(new Date());
    const job = {
      id,
      job_title: RUN_TITLES[id % RUN_TITLES.length],
      company: RUN_COMPANIES[id % RUN_COMPANIES.length],
      location: 'Remote',
      platform: slug,
      url: `https://jobs.example.com/${slug}/${id}`,
      application_status: 'completed',
      applied_date: now,
      date_added: now,
      error_message: null,
      outcome: null,
    };
    state.applications.push(job);
    push('/ws/jobs/status', { type: 'job_update', job });
  };

  // A running board finds and applies to a job every progressMs, up to its cap.
  let ticker = null;
  const tick = () => {
    let running = 0;
    for (const [slug, b] of Object.entries(state.boards)) {
      if (b.status !== 'running') continue;
      running++;
      const limits = cfg.limits[slug];
      b.jobs_found += 1;
      b.jobs_applied += 1;
      limits.applied_today += 1;
      recordApplication(slug);
      if (limits.applied_today >= effectiveCap(slug)) {
        b.status = 'completed';
        b.daily_limit_reached = true;
      }
    }
    if (running > 0) broadcast();
    else stopTicker();
  };
  const startTicker = () => {
    if (ticker || !(cfg.runTiming.progressMs > 0)) return;
    ticker = setInterval(tick, cfg.runTiming.progressMs);
    ticker.unref?.();
  };
  const stopTicker = () => {
    if (ticker) clearInterval(ticker);
    ticker = null;
  };
  onClose(stopTicker);

  // Run actions. Each change is reported on the jobs-status socket.
  router.post('/api/jobs/{slug}', ({ params }) => {
    const b = boardOf(params.slug);
    const name = NAMES[params.slug];
    if (b.status === 'running' || b.status === 'starting') throw new HttpError(409, `${name} is already running`);
    if (HOLDS_BROWSER.has(b.status)) throw new HttpError(409, `${name} is ${b.status} — resume or stop it first`);
    if (!b.cookies_available) throw new HttpError(409, `Sign in to ${name} first`);
    if (cfg.limits[params.slug].applied_today >= effectiveCap(params.slug)) {
      throw new HttpError(409, `${name} reached its daily cap`);
    }
    const busy = Object.values(state.boards).filter((x) => HOLDS_BROWSER.has(x.status)).length;
    if (busy >= cfg.maxConcurrent) {
      throw new HttpError(409, `Too many concurrent platforms — at most ${cfg.maxConcurrent} run at once`);
    }
    Object.assign(b, {
      status: 'running',
      start_time: new Date().toISOString(),
      jobs_found: 0,
      jobs_applied: 0,
      jobs_failed: 0,
      jobs_skipped: 0,
      error_message: null,
      daily_limit_reached: false,
    });
    broadcast();
    startTicker();
    return { success: true, message: `${name} started` };
  });

  const transition = (from, to, verb) => ({ params }) => {
    const b = boardOf(params.slug);
    if (!from.includes(b.status)) throw new HttpError(409, `${NAMES[params.slug]} is not ${verb}`);
    b.status = to;
    broadcast();
    if (to === 'running') startTicker();
    return { success: true };
  };
  router.post('/api/jobs/{slug}/pause', transition(['running', 'starting'], 'paused', 'running'));
  router.post('/api/jobs/{slug}/resume', transition(['paused'], 'running', 'paused'));

  router.post('/api/jobs/{slug}/stop', ({ params }) => {
    const b = boardOf(params.slug);
    if (!HOLDS_BROWSER.has(b.status)) throw new HttpError(409, `${NAMES[params.slug]} is not running`);
    const finish = () => {
      b.status = 'completed';
      b.stop_verified = true;
      b.browsers_remaining = 0;
      broadcast();
    };
    // A second stop while stopping forces it.
    if (b.status === 'stopping' || !(cfg.runTiming.stopMs > 0)) {
      finish();
    } else {
      b.status = 'stopping';
      broadcast();
      setTimeout(() => b.status === 'stopping' && finish(), cfg.runTiming.stopMs).unref?.();
    }
    return { success: true };
  });

  // Daily caps and the first-start acknowledgement.
  router.get(
    '/api/platforms/{slug}/limits',
    ({ params }) => {
      boardOf(params.slug);
      const l = cfg.limits[params.slug];
      return { ...l, effective: effectiveCap(params.slug) };
    },
    { stored: ({ params }) => cfg.limits[params.slug] },
  );

  router.put('/api/platforms/{slug}/limits', ({ params, body }) => {
    boardOf(params.slug);
    const { override } = asObject(body);
    if (override !== null && !isWhole(override, 1, 500)) {
      throw new HttpError(422, 'override must be a whole number between 1 and 500, or null');
    }
    cfg.limits[params.slug].override = override;
    return { success: true, effective: effectiveCap(params.slug) };
  });

  router.post('/api/platforms/{slug}/risk-acknowledged', ({ params }) => {
    boardOf(params.slug);
    cfg.limits[params.slug].risk_warning_acknowledged = true;
    return { success: true };
  });

  // Search settings of one board.
  const resolvedTitles = (slug) => {
    const own = splitTitles(cfg.runConfigs[slug].jobTitles);
    return own.length > 0 ? own : [...cfg.profileJobTitles];
  };

  router.get('/api/jobs/job-title-readiness', () => ({
    ready: Object.fromEntries(Object.keys(state.boards).map((slug) => [slug, resolvedTitles(slug).length > 0])),
  }));

  router.get(
    '/api/jobs/{slug}/run-config',
    ({ params }) => {
      boardOf(params.slug);
      const config = cfg.runConfigs[params.slug];
      const resolved = resolvedTitles(params.slug);
      return {
        config: {
          ...config,
          resolvedJobTitles: resolved,
          jobTitlesInherited: splitTitles(config.jobTitles).length === 0 && resolved.length > 0,
        },
      };
    },
    { stored: ({ params }) => ({ config: cfg.runConfigs[params.slug] }) },
  );

  router.post('/api/jobs/{slug}/run-config', ({ params, body }) => {
    boardOf(params.slug);
    const b = asObject(body);
    const next = { ...cfg.runConfigs[params.slug] };
    for (const f of CONFIG_TEXT_FIELDS) if (b[f] !== undefined) next[f] = String(b[f] ?? '');
    if (Array.isArray(b.experienceLevels)) next.experienceLevels = LEVELS.filter((l) => b.experienceLevels.includes(l));
    if (typeof b.enabled === 'boolean') next.enabled = b.enabled;
    cfg.runConfigs[params.slug] = next;
    return { success: true, message: 'Saved', job_titles: resolvedTitles(params.slug) };
  });

  // Pace, jobs per run and proxy routing: settings shared by every board, merged per key.
  router.get('/api/settings/speed', () => ({ settings: cfg.speed }));
  router.post('/api/settings/speed', ({ body }) => {
    const b = asObject(body);
    for (const [k, v] of Object.entries(b)) {
      if (k === 'delay_multiplier') {
        if (typeof v !== 'number' || !(v > 0)) throw new HttpError(422, 'delay_multiplier must be a positive number');
      } else if (!state.boards[k] || !PACES.has(v)) {
        throw new HttpError(422, `Unknown pace setting ${k}=${JSON.stringify(v)}`);
      }
    }
    Object.assign(cfg.speed, b);
    return { success: true, settings: cfg.speed };
  });

  router.get('/api/settings/job-search', () => ({ settings: cfg.jobSearch }));
  router.post('/api/settings/job-search', ({ body }) => {
    const b = asObject(body);
    const perRun = b.num_jobs_to_apply;
    if (perRun !== undefined) {
      if (!perRun || typeof perRun !== 'object' || Array.isArray(perRun)) {
        throw new HttpError(422, 'num_jobs_to_apply must be an object');
      }
      for (const [slug, n] of Object.entries(perRun)) {
        if (!isWhole(n, 1, 500)) throw new HttpError(422, `num_jobs_to_apply.${slug} must be a whole number from 1 to 500`);
      }
    }
    const { num_jobs_to_apply: _perRun, ...rest } = b;
    Object.assign(cfg.jobSearch, rest);
    cfg.jobSearch.num_jobs_to_apply = { ...cfg.jobSearch.num_jobs_to_apply, ...(perRun ?? {}) };
    return { success: true, settings: cfg.jobSearch };
  });

  router.get(
    '/api/settings/proxy',
    () => {
      const { password, ...shown } = cfg.proxy;
      return { proxy: { ...shown, password_set: Boolean(password) } };
    },
    { stored: () => ({ proxy: cfg.proxy }) },
  );
  router.post('/api/settings/proxy', ({ body }) => {
    const b = asObject(body);
    const next = { ...cfg.proxy };
    for (const f of ['host', 'port', 'username', 'country']) if (b[f] !== undefined) next[f] = String(b[f] ?? '');
    if (typeof b.enabled === 'boolean') next.enabled = b.enabled;
    if (Array.isArray(b.disabled_platforms)) next.disabled_platforms = b.disabled_platforms.filter((s) => typeof s === 'string');
    // An empty password keeps the stored one.
    if (typeof b.password === 'string' && b.password !== '') next.password = b.password;
    cfg.proxy = next;
    return { success: true };
  });

  // Sign-in in a browser the backend opens.
  router.get('/api/auth/health/{slug}', ({ params }) => {
    const b = boardOf(params.slug);
    const expired = cfg.signinNeeded.includes(params.slug);
    if (!b.cookies_available || expired) {
      return {
        status: expired ? 'expired' : 'missing',
        needs_reauth: true,
        message: expired ? 'Saved session expired' : 'No saved session',
        details: {},
      };
    }
    return {
      status: 'healthy',
      needs_reauth: false,
      message: 'Session looks good',
      details: { verified_at: cfg.auth[params.slug].verified_at },
    };
  });

  router.post('/api/auth/{slug}/login', ({ params }) => {
    boardOf(params.slug);
    cfg.auth[params.slug].browserOpen = true;
    return { success: true, message: `Browser opened for ${NAMES[params.slug]}` };
  });

  router.post('/api/auth/{slug}/verify-session', ({ params }) => {
    const b = boardOf(params.slug);
    const auth = cfg.auth[params.slug];
    if (!auth.browserOpen) return { verified: false, message: null };
    auth.browserOpen = false;
    auth.verified_at = Math.floor(Date.now() / 1000);
    b.cookies_available = true;
    b.authenticated = true;
    cfg.signinNeeded = cfg.signinNeeded.filter((s) => s !== params.slug);
    return { verified: true, message: `Signed in to ${NAMES[params.slug]} — session saved.` };
  });

  router.post('/api/auth/{slug}/refresh-session', ({ params }) => {
    const b = boardOf(params.slug);
    if (!b.cookies_available) throw new HttpError(409, `Not signed in to ${NAMES[params.slug]}`);
    cfg.auth[params.slug].verified_at = Math.floor(Date.now() / 1000);
    return { success: true };
  });

  router.delete('/api/auth/{slug}/cookies', ({ params }) => {
    const b = boardOf(params.slug);
    b.cookies_available = false;
    b.authenticated = false;
    cfg.auth[params.slug].verified_at = null;
    return { success: true };
  });

  const savedSlot = (slug) => {
    boardOf(slug);
    if (!(slug in cfg.savedSignIn)) throw new HttpError(404, `${NAMES[slug]} has no saved sign-in`);
  };
  const savedAnswer = (slug) => {
    const saved = cfg.savedSignIn[slug];
    return { saved: Boolean(saved), email_hint: saved ? saved.email.replace(/^(.).*(@.*)$/, '$1•••$2') : null };
  };
  router.get('/api/auth/{slug}/saved-sign-in', ({ params }) => {
    savedSlot(params.slug);
    return savedAnswer(params.slug);
  });
  router.post('/api/auth/{slug}/saved-sign-in', ({ params, body }) => {
    savedSlot(params.slug);
    const { email, password } = asObject(body);
    if (typeof email !== 'string' || !email.trim()) throw new HttpError(422, 'An e-mail address is required');
    if (typeof password !== 'string' || !password) throw new HttpError(422, 'A password is required');
    cfg.savedSignIn[params.slug] = { email: email.trim(), password };
    return savedAnswer(params.slug);
  });
  router.delete('/api/auth/{slug}/saved-sign-in', ({ params }) => {
    savedSlot(params.slug);
    cfg.savedSignIn[params.slug] = null;
    return { success: true };
  });
}
