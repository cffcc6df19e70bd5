// Demo data of the answers the bot gives: the saved library, the AI answer cache with the
// flags an answer check raises, the hand-written pairs, and starter sets by profession.

const DAY = 86_400_000;
const NOW = Date.parse('2026-01-01T12:00:00Z');
const iso = (ms) => new Date(ms).toISOString();

const LIBRARY = [
  ['Why do you want to work here?', 'I want to build tools people rely on every day, and your team ships carefully and often.', 'motivation', ['culture', 'intro'], { usage_count: 14 }],
  ['What is your greatest strength?', 'Turning vague problems into small, testable steps — and writing them down so others can follow.', 'strengths', 'intro, core', { usage_count: 9 }],
  ['Describe a time you disagreed with your manager.', 'We disagreed on a launch date. I laid out the risks with data, we agreed on a staged rollout, and it shipped a week later without incidents.', 'behavioral', '["conflict","stories"]', { usage_count: 4 }],
  ['What are your salary expectations?', 'Between $150,000 and $170,000 base, depending on the whole package.', 'compensation', [], { usage_count: 21 }],
  ['Are you willing to relocate?', 'Yes, for the right role — I would prefer the Raleigh–Durham area or remote.', 'logistics', ['location'], { usage_count: 6, is_active: false }],
  ['Which programming languages do you know best?', 'TypeScript, Python and Go; comfortable with C++ when a project needs it.', 'technical', ['core', 'skills'], { usage_count: 11 }],
  ['How many years of experience do you have with React?', 'Seven years, including two leading a front-end team.', 'experience', ['skills'], { usage_count: 8 }],
  ['Do you require visa sponsorship?', 'No.', 'logistics', ['legal'], { usage_count: 30, preference_covered: true, preference_topic: 'sponsorship' }],
  ['What is your earliest start date?', 'Two weeks after an offer.', 'logistics', [], { usage_count: 12, covered: true, covered_by: 'profile', covered_topic: 'availability' }],
  ['Tell us about a project you are proud of.', 'I rebuilt our billing pipeline so invoices went out in minutes instead of hours, with a test suite the finance team could read.', 'experience', ['stories', 'core'], { usage_count: 5 }],
  ['Why are you leaving your current role?', 'I am looking for a larger product surface and a team that owns its releases end to end.', 'motivation', ['transition'], { usage_count: 3 }],
  ['Do you have experience working remotely?', 'Yes — four years fully remote across three time zones.', 'remote-work', ['location'], { usage_count: 7 }],
];

export function createLibrary() {
  return LIBRARY.map(([question, answer, category, tags, extra], i) => ({
    id: i + 1,
    question,
    answer,
    category,
    tags,
    is_active: true,
    usage_count: 0,
    last_used: iso(NOW - (i + 1) * DAY),
    ...extra,
  }));
}

const STARTERS = {
  engineer: [
    ['Describe a system you designed end to end.', 'I designed …', 'technical', ['starter', 'design']],
    ['How do you approach code review?', 'I look first for …', 'behavioral', ['starter']],
    ['What is your experience with cloud platforms?', 'I have worked with …', 'technical', ['starter', 'skills']],
    ['Tell us about a production incident you handled.', 'When …', 'behavioral', ['starter', 'stories']],
  ],
  nurse: [
    ['Which units have you worked in?', 'I have worked in …', 'experience', ['starter']],
    ['How do you handle a patient in distress?', 'I first …', 'behavioral', ['starter']],
    ['Are you licensed in this state?', 'Yes, …', 'logistics', ['starter', 'legal']],
  ],
  teacher: [
    ['Which grade levels have you taught?', 'I have taught …', 'experience', ['starter']],
    ['How do you manage a disruptive classroom?', 'I …', 'behavioral', ['starter']],
    ['Describe your approach to lesson planning.', 'I plan …', 'technical', ['starter']],
  ],
  general: [
    ['Why are you interested in this position?', 'I …', 'motivation', ['starter']],
    ['Describe a challenge you overcame at work.', 'When …', 'behavioral', ['starter']],
    ['What do you look for in a team?', 'I look for …', 'motivation', ['starter']],
  ],
};

/** The starter questions for a profession (a job title), by the word that names its field. */
export function starterSet(profession) {
  const p = profession.toLowerCase();
  const key = /engineer|developer|programmer/.test(p) ? 'engineer' : /nurse/.test(p) ? 'nurse' : /teacher/.test(p) ? 'teacher' : 'general';
  return STARTERS[key].map(([question, answer, category, tags]) => ({ question, answer, category, tags }));
}

// ------------------------------------------------------------------ AI answer cache

const CACHE = [
  ['What is your full legal name?', 'Jordan Avery', 'pattern', 'linkedin', 18],
  ['Do you require visa sponsorship now or in the future?', 'No', 'qa_library', 'indeed', 25],
  ['Why do you want to work at our company?', 'I want to build tools people rely on every day. Your team ships carefully and often, and the product sits right where my experience in billing systems and developer tooling is strongest — I would like to help it grow without losing that care.', 'ai', 'linkedin', 3],
  ['How many years of TypeScript experience do you have?', '7', 'ai', 'dice', 9],
  ['Salary & benefits: what do you expect?', '165000 base; health cover matters most.', 'pattern', 'glassdoor', 12],
  ['Are you comfortable working in a hybrid setting?', 'Yes, two to three days a week in the office works well for me.', 'manual', 'indeed', 4],
  ['Have you ever been convicted of a felony?', 'No', 'cache', 'ziprecruiter', 6],
  ['Please describe your experience with Kubernetes.', 'I have run production workloads on Kubernetes for four years: writing Helm charts, tuning autoscaling, and moving a monolith into services with a careful, staged migration that kept the on-call load flat.', 'ai', 'wellfound', 2],
  ['What is your highest level of education?', "Bachelor's degree", 'pattern', 'careerbuilder', 10],
  ['Link to your portfolio', '', 'ai', 'linkedin', 1],
  ['Do you hold a security clearance?', 'NA', 'ai', 'dice', 2],
  ['Which time zone do you work in?', 'Eastern Time (UTC−5)', 'unknown', 'indeed', 5],
];

/** Flags the next answer check raises, by cache id. */
const FLAGS = {
  4: { verdict: 'wrong', reason: 'Your work history shows 8 years with TypeScript, not 7.', suggested_answer: '8' },
  11: { verdict: 'check', reason: 'None of your records mention a clearance; "NA" may read as evasive.', suggested_answer: 'No' },
  12: { verdict: 'check', reason: 'Your profile lists Durham, NC; the offset depends on the season.', suggested_answer: '' },
  7: { verdict: 'wrong', reason: 'A yes/no legal question answered from an old run; your Preferences say to answer it yourself.', suggested_answer: '' },
};

export function createCache() {
  return CACHE.map(([raw_question, answer, source, platform, times_used], i) => ({
    id: i + 1,
    raw_question,
    normalized_question: raw_question.toLowerCase().replace(/[^a-z0-9 ]/g, '').trim(),
    answer,
    source,
    platform,
    times_used,
    cost_saved_cents: times_used * 2,
    cost_saved_dollars: (times_used * 2) / 100,
    last_used_at: iso(NOW - (i % 5) * DAY),
    created_at: iso(NOW - (30 - i) * DAY),
  }));
}

/** The answer check as it stands: one earlier check done, a few flags left, a few answers new since. */
export function createReview() {
  return {
    flags: { ...FLAGS },
    items: [
      { id: 'r-1', cache_id: 7, verdict: 'wrong', question: CACHE[6][0], answer: CACHE[6][1], reason: FLAGS[7].reason, suggested_answer: '', platform: CACHE[6][3], times_used: CACHE[6][4], reviewed_at: iso(NOW - 2 * DAY) },
    ],
    reviewedIds: [1, 2, 3, 5, 6, 7, 8, 9],
    lastReviewedAt: iso(NOW - 2 * DAY),
    nextItemId: 2,
    /** Answers checked per read of the check while it runs; 0 means a quarter of the plan. */
    step: 0,
    run: null,
  };
}

// ------------------------------------------------------------------ hand-written pairs

export function createSessions() {
  return [
    {
      id: 's-1',
      session_name: 'Tell me about yourself',
      created_at: '2025-12-20',
      qa_pairs: [
        { id: 'p-1', question: 'Tell me about yourself.', answer: 'I am a software engineer with eight years of experience, most recently building billing systems.', category: 'General', difficulty: 'easy' },
        { id: 'p-2', question: 'Walk me through a hard bug you fixed.', answer: 'A race in our invoice queue: two workers could claim the same job. I added a lease with a fencing token, and wrote a test that reproduced it in 200 ms.', category: 'Technical', difficulty: 'hard' },
      ],
    },
    {
      id: 's-2',
      session_name: 'Where do you see yourself in five years?',
      created_at: '2025-12-28',
      // A pair stored without its own id is addressed as "<session id>-<index>".
      qa_pairs: [{ question: 'Where do you see yourself in five years?', answer: 'Leading a small team that owns a product end to end.', category: '', difficulty: 'medium' }],
    },
  ];
}

// ------------------------------------------------------------------ sizes for tests and benchmarks

const WORDS = 'team product customer release design data build test review deploy plan lead mentor scale budget schedule remote office'.split(' ');
const word = (i) => WORDS[i % WORDS.length];

/** `size` library entries with varied categories, tags, states and lengths. */
export function seedLibrary(state, size) {
  const categories = ['motivation', 'strengths', 'experience', 'technical', 'behavioral', 'compensation', 'logistics', 'other'];
  state.answers.library = Array.from({ length: size }, (_, i) => ({
    id: i + 1,
    question: `How would you ${word(i)} the ${word(i * 7 + 3)} for question ${i + 1}?`,
    answer: Array.from({ length: 12 + (i % 30) }, (_, k) => word(i + k * 5)).join(' ') + '.',
    category: categories[i % categories.length],
    tags: [word(i % 6), word((i % 4) + 7)],
    is_active: i % 11 !== 0,
    usage_count: i % 40,
    ...(i % 37 === 0 ? { preference_covered: true } : {}),
    last_used: iso(NOW - (i % 60) * DAY),
  }));
  state.answers.nextLibraryId = size + 1;
}

/** `size` cache entries from every source, with a flag on every 250th for the answer check. */
export function seedCache(state, size) {
  const sources = ['ai', 'pattern', 'qa_library', 'cache', 'manual'];
  const platforms = ['indeed', 'dice', 'linkedin', 'glassdoor', 'ziprecruiter', 'wellfound', 'careerbuilder'];
  state.answers.cache = Array.from({ length: size }, (_, i) => {
    const raw_question = `Question ${i + 1}: how do you ${word(i)} a ${word(i * 3 + 1)} with the ${word(i * 5 + 2)}?`;
    return {
      id: i + 1,
      raw_question,
      normalized_question: raw_question.toLowerCase(),
      answer: Array.from({ length: 8 + (i % 50) }, (_, k) => word(i * 2 + k)).join(' '),
      source: sources[i % sources.length],
      platform: platforms[i % platforms.length],
      times_used: i % 25,
      cost_saved_cents: (i % 25) * 2,
      cost_saved_dollars: ((i % 25) * 2) / 100,
      last_used_at: iso(NOW - (i % 90) * DAY),
      created_at: iso(NOW - (i % 365) * DAY),
    };
  });
  state.answers.nextCacheId = size + 1;
  state.answers.review.flags = {};
  for (let id = 250; id <= size; id += 250) {
    state.answers.review.flags[id] = { verdict: id % 500 === 0 ? 'wrong' : 'check', reason: 'Does not match your records.', suggested_answer: '' };
  }
  state.answers.review.reviewedIds = [];
}

export function createAnswersState() {
  return {
    library: createLibrary(),
    nextLibraryId: LIBRARY.length + 1,
    cache: createCache(),
    nextCacheId: CACHE.length + 1,
    sessions: createSessions(),
    nextSessionId: 3,
    nextPairId: 3,
    review: createReview(),
  };
}
