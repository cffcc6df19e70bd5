// The answers the bot gives: the saved library, the AI answer cache, the answer check
// and the hand-written pairs of the live helper.
import { HttpError } from '../router.mjs';
import { createAnswersState, seedCache, seedLibrary, starterSet } from '../data/answers.mjs';

const MAX_LIBRARY = 500;

const text = (v) => (typeof v === 'string' ? v : '');

function requireObject(body) {
  if (!body || typeof body !== 'object' || Array.isArray(body)) throw new HttpError(422, 'Expected a JSON object');
  return body;
}

function requireText(body, name) {
  const v = body[name];
  if (typeof v !== 'string' || v.trim() === '') throw new HttpError(422, `${name} must be a non-empty text`);
  return v;
}

function tagsOf(v) {
  if (v === undefined) return [];
  if (!Array.isArray(v) || v.some((t) => typeof t !== 'string')) throw new HttpError(422, 'tags must be a list of texts');
  return v;
}

/** The profession the starter set follows: the job title stored in the profile. */
function profession(state) {
  return text(state.background?.profile?.current_job_title).trim();
}

const isActive = (e) => (e.is_active ?? e.active ?? true) !== false;
const isCovered = (e) => Boolean(e.covered ?? e.preference_covered);

export function register(router, state, { seeder }) {
  state.answers ??= createAnswersState();
  const a = () => state.answers;
  seeder('qa-library', seedLibrary);
  seeder('ai-cache', seedCache);

  // ---------------------------------------------------------------- saved answers library

  const findEntry = (id) => {
    const entry = a().library.find((e) => String(e.id) === id);
    if (!entry) throw new HttpError(404, `No saved answer ${id}`);
    return entry;
  };

  router.get('/api/qa-library', ({ query }) => {
    const withInactive = query.get('include_inactive') === 'true';
    const limit = Math.min(Number(query.get('limit') ?? 100) || 100, MAX_LIBRARY);
    return { qa_pairs: a().library.filter((e) => withInactive || isActive(e)).slice(0, limit) };
  });

  router.post('/api/qa-library', ({ body }) => {
    const b = requireObject(body);
    const entry = {
      id: a().nextLibraryId++,
      question: requireText(b, 'question'),
      answer: requireText(b, 'answer'),
      category: text(b.category) || 'other',
      tags: tagsOf(b.tags),
      is_active: b.active !== false,
      usage_count: 0,
      last_used: null,
    };
    a().library.push(entry);
    return { success: true, id: entry.id };
  });

  // The update names its count `usageCount`; `usage_count` is taken as well.
  router.put('/api/qa-library/{id}', ({ params, body }) => {
    const entry = findEntry(params.id);
    const b = requireObject(body);
    const count = b.usageCount ?? b.usage_count;
    if (count !== undefined && !(Number.isInteger(count) && count >= 0)) throw new HttpError(422, 'usageCount must be a whole number');
    Object.assign(entry, {
      question: requireText(b, 'question'),
      answer: requireText(b, 'answer'),
      category: text(b.category) || entry.category,
      tags: tagsOf(b.tags),
      is_active: b.active !== false,
      ...(count !== undefined ? { usage_count: count } : {}),
    });
    delete entry.active;
    return { success: true };
  });

  router.delete('/api/qa-library/{id}', ({ params }) => {
    const entry = findEntry(params.id);
    a().library = a().library.filter((e) => e !== entry);
    return { success: true };
  });

  router.post('/api/qa-library/remove-preference-covered', () => {
    const before = a().library.length;
    a().library = a().library.filter((e) => !isCovered(e));
    return { success: true, removed: before - a().library.length };
  });

  router.post('/api/qa-library/seed-profession', ({ body }) => {
    const force = body?.force === true;
    const job = profession(state);
    if (job === '') {
      throw new HttpError(422, {
        error: 'profession_required',
        message: 'Add your job title to your profile first — starter questions follow your profession.',
      });
    }
    const known = new Set(a().library.map((e) => e.question));
    const fresh = starterSet(job).filter((s) => force || !known.has(s.question));
    if (fresh.length === 0) return { success: false, error: `Your library already holds the starter questions for ${job}.` };
    for (const s of fresh) a().library.push({ id: a().nextLibraryId++, ...s, is_active: true, usage_count: 0, last_used: null });
    return { success: true, message: `Added ${fresh.length} starter questions for ${job}.`, seeded_count: fresh.length };
  });

  // ---------------------------------------------------------------- AI answer cache

  const findCached = (id) => {
    const entry = a().cache.find((e) => String(e.id) === id);
    if (!entry) throw new HttpError(404, `No cached answer ${id}`);
    return entry;
  };

  const onPlatform = (platform) => (e) => !platform || e.platform === platform;

  router.get('/api/ai-cache', ({ query }) => {
    const search = (query.get('search') ?? '').trim().toLowerCase();
    const platform = query.get('platform');
    const source = query.get('source');
    const cache = a().cache.filter(
      (e) =>
        onPlatform(platform)(e) &&
        (!source || e.source === source) &&
        (search === '' || e.raw_question.toLowerCase().includes(search) || e.answer.toLowerCase().includes(search)),
    );
    return { cache, total: cache.length };
  });

  router.get('/api/ai-cache/stats', () => {
    const by = (field) => a().cache.reduce((acc, e) => ({ ...acc, [e[field]]: (acc[e[field]] ?? 0) + 1 }), {});
    const cents = a().cache.reduce((n, e) => n + e.cost_saved_cents, 0);
    return {
      stats: {
        total_cached_questions: a().cache.length,
        total_cache_hits: a().cache.reduce((n, e) => n + e.times_used, 0),
        total_cost_saved_cents: cents,
        platforms_count: Object.keys(by('platform')).length,
        by_platform: by('platform'),
        by_source: by('source'),
      },
    };
  });

  router.put('/api/ai-cache/{id}', ({ params, body }) => {
    const entry = findCached(params.id);
    entry.answer = requireText(requireObject(body), 'answer');
    entry.source = 'manual';
    return { success: true };
  });

  router.delete('/api/ai-cache/{id}', ({ params }) => {
    const entry = findCached(params.id);
    a().cache = a().cache.filter((e) => e !== entry);
    return { success: true };
  });

  router.delete('/api/ai-cache', ({ query }) => {
    const platform = query.get('platform');
    const before = a().cache.length;
    a().cache = platform ? a().cache.filter((e) => e.platform !== platform) : [];
    return { success: true, cleared: before - a().cache.length };
  });

  router.post('/api/ai-cache/regenerate', ({ body }) => {
    const platform = typeof body?.platform === 'string' ? body.platform : null;
    const before = a().cache.length;
    a().cache = a().cache.filter((e) => platform !== null && e.platform !== platform);
    return { success: true, marked: before - a().cache.length };
  });

  // ---------------------------------------------------------------- answer check

  const review = () => a().review;

  /** A running check moves on by one step each time it is read, and ends with its flags. */
  function advance() {
    const r = review();
    const run = r.run;
    if (!run?.running) return;
    const step = r.step > 0 ? r.step : Math.max(1, Math.ceil(run.plan.length / 4));
    for (const id of run.plan.slice(run.reviewed, run.reviewed + step)) {
      const entry = a().cache.find((e) => e.id === id);
      const flag = r.flags[id];
      if (entry && flag && !r.items.some((i) => i.cache_id === id)) {
        r.items.push({
          id: `r-${r.nextItemId++}`,
          cache_id: id,
          question: entry.raw_question,
          answer: entry.answer,
          verdict: flag.verdict,
          reason: flag.reason,
          suggested_answer: flag.suggested_answer,
          platform: entry.platform,
          times_used: entry.times_used,
          reviewed_at: new Date().toISOString(),
        });
        run.flagged++;
      }
      if (!r.reviewedIds.includes(id)) r.reviewedIds.push(id);
    }
    run.reviewed = Math.min(run.plan.length, run.reviewed + step);
    if (run.reviewed >= run.plan.length) {
      run.running = false;
      run.finished_at = new Date().toISOString();
      if (r.failWith) run.error = r.failWith;
      else r.lastReviewedAt = run.finished_at;
    }
  }

  function statusOf() {
    const run = review().run;
    return {
      running: Boolean(run?.running),
      reviewed: run?.reviewed ?? 0,
      total: run?.plan.length ?? 0,
      flagged: run?.flagged ?? 0,
      error: run?.error ?? null,
      finished_at: run?.finished_at ?? null,
    };
  }

  function answerCheck() {
    const r = review();
    const items = r.items.map(({ cache_id: _, ...item }) => item);
    const reviewed = new Set(r.reviewedIds);
    return {
      items,
      counts: {
        wrong: items.filter((i) => i.verdict === 'wrong').length,
        check: items.filter((i) => i.verdict !== 'wrong').length,
        reviewed: reviewed.size,
        pending: a().cache.filter((e) => !reviewed.has(e.id)).length,
        last_reviewed_at: r.lastReviewedAt,
      },
      status: statusOf(),
    };
  }

  router.get('/api/answer-review', () => {
    const answer = answerCheck();
    advance();
    return answer;
  });

  router.post('/api/answer-review/run', () => {
    const r = review();
    if (r.run?.running) return { started: false, status: statusOf() };
    r.run = { running: true, plan: a().cache.map((e) => e.id), reviewed: 0, flagged: 0, error: null, finished_at: null };
    return { started: true, status: statusOf() };
  });

  const ACTIONS = new Set(['accept_suggestion', 'edit', 'keep', 'forget']);

  router.post('/api/answer-review/{id}/resolve', ({ params, body }) => {
    const r = review();
    const b = requireObject(body);
    if (!ACTIONS.has(b.action)) throw new HttpError(422, `Unknown action: ${String(b.action)}`);
    const item = r.items.find((i) => i.id === params.id);
    if (!item) throw new HttpError(404, `No flagged answer ${params.id}`);
    const entry = a().cache.find((e) => e.id === item.cache_id);
    if (b.action === 'accept_suggestion') {
      if (item.suggested_answer === '') throw new HttpError(422, 'This answer has no suggestion');
      if (entry) Object.assign(entry, { answer: item.suggested_answer, source: 'manual' });
    } else if (b.action === 'edit') {
      const answer = requireText(b, 'answer');
      if (entry) Object.assign(entry, { answer, source: 'manual' });
    } else if (b.action === 'forget') {
      a().cache = a().cache.filter((e) => e !== entry);
    }
    r.items = r.items.filter((i) => i !== item);
    delete r.flags[item.cache_id];
    return { success: true };
  });

  // ---------------------------------------------------------------- hand-written pairs

  /** A pair by its own id, or by "<session id>-<index>" when it has none. */
  function findPair(id) {
    for (const session of a().sessions) {
      const index = session.qa_pairs.findIndex((p, i) => (p.id !== undefined ? String(p.id) === id : `${session.id}-${i}` === id));
      if (index >= 0) return { session, index };
    }
    throw new HttpError(404, `No saved pair ${id}`);
  }

  const DIFFICULTY = new Set(['easy', 'medium', 'hard']);
  const pairFields = (p) => {
    const difficulty = p.difficulty ?? 'medium';
    if (!DIFFICULTY.has(difficulty)) throw new HttpError(422, 'difficulty must be easy, medium or hard');
    if (text(p.question).trim() === '' && text(p.answer).trim() === '') throw new HttpError(422, 'A pair needs a question or an answer');
    return { question: text(p.question), answer: text(p.answer), category: text(p.category), difficulty };
  };

  router.get('/api/manual-qa/sessions', () => ({ sessions: a().sessions }));

  router.post('/api/manual-qa/sessions', ({ body }) => {
    const b = requireObject(body);
    if (!Array.isArray(b.qa_pairs) || b.qa_pairs.length === 0) throw new HttpError(422, 'qa_pairs must hold a pair');
    const session = {
      id: `s-${a().nextSessionId++}`,
      session_name: text(b.session_name) || 'Untitled QA',
      raw_input: text(b.raw_input),
      created_at: new Date().toISOString().slice(0, 10),
      qa_pairs: b.qa_pairs.map((p) => ({ id: `p-${a().nextPairId++}`, ...pairFields(requireObject(p)) })),
    };
    a().sessions.push(session);
    return { success: true, session };
  });

  router.put('/api/manual-qa/qa/{id}', ({ params, body }) => {
    const { session, index } = findPair(params.id);
    Object.assign(session.qa_pairs[index], pairFields(requireObject(body)));
    return { success: true };
  });

  router.delete('/api/manual-qa/qa/{id}', ({ params }) => {
    const { session, index } = findPair(params.id);
    // Keep the other pairs' places: a pair without its own id is addressed by its index.
    session.qa_pairs.forEach((p, i) => {
      if (p.id === undefined) p.id = `${session.id}-${i}`;
    });
    session.qa_pairs.splice(index, 1);
    a().sessions = a().sessions.filter((s) => s.qa_pairs.length > 0);
    return { success: true };
  });
}
