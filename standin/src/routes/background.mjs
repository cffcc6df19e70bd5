// The user's background: profile and its completeness, résumés, cover letter,
// auto-populate, the lists, required answers and preferences.
import { HttpError, RawBody } from '../router.mjs';
import { readMultipart } from '../multipart.mjs';
import { createBackgroundData } from '../data/background.mjs';

export const MAX_UPLOAD_BYTES = 10 * 1024 * 1024;

const REQUIRED_QUESTIONS = [
  'work_authorized',
  'requires_sponsorship',
  'age_18_plus',
  'criminal_history',
  'background_check_consent',
  'drug_test_consent',
];
const OPTIONAL_QUESTIONS = ['us_citizen', 'security_clearance', 'holds_clearance', 'terminated_for_cause'];

const filled = (v) => v !== undefined && v !== null && String(v).trim() !== '';

function requireObject(body) {
  if (!body || typeof body !== 'object' || Array.isArray(body)) throw new HttpError(422, 'Expected a JSON object');
  return body;
}

/** The completeness report, derived from what is stored. */
export function completenessReport(bg) {
  const p = bg.profile;
  const checks = [
    ['personal', 'Personal info', true, filled(p.first_name) && filled(p.email) && filled(p.phone)],
    ['profession', 'Profession', false, filled(p.current_job_title) && filled(p.years_of_experience)],
    ['professional_summary', 'Professional summary', false, filled(p.summary)],
    ['resume', 'Resume', true, bg.resumes.length > 0],
    ['work_history', 'Work history', true, bg.experiences.length > 0 || p.no_prior_experience === true],
    ['education', 'Education', false, bg.education.length > 0],
    ['sensitive', 'Required application questions', true, REQUIRED_QUESTIONS.every((k) => typeof bg.sensitive[k] === 'boolean')],
    ['preferences_reviewed', 'Application preferences', false, bg.preferencesReviewed],
  ];
  const sections = {};
  const blocking = [];
  for (const [key, label, blocks, complete] of checks) {
    sections[key] = { label, status: complete ? 'complete' : 'missing', blocking: blocks && !complete };
    if (blocks && !complete) blocking.push(key);
  }
  const done = checks.filter((c) => c[3]).length;
  const noYears = bg.skills.filter((s) => s.years_experience === null || s.years_experience === undefined).length;
  return {
    ready: blocking.length === 0,
    blocking,
    blocking_labels: blocking.map((k) => sections[k].label),
    warnings: noYears > 0 ? [`${noYears} skill${noYears === 1 ? ' has' : 's have'} no years of experience.`] : [],
    sections,
    percent: Math.round((done / checks.length) * 100),
  };
}

/** The uploaded file of a multipart body, checked against the upload limit. */
function uploadedFile(req, body, accepts, refusal) {
  const { fields, files } = readMultipart(req, body);
  const file = files.file;
  if (!file) throw new HttpError(422, 'The form has no file');
  if (file.size > MAX_UPLOAD_BYTES) throw new HttpError(413, 'The file is larger than the 10 MB limit.');
  if (!accepts(file)) throw new HttpError(422, refusal);
  return { file, fields };
}

const isPdf = (f) => f.type === 'application/pdf' || /\.pdf$/i.test(f.filename);
const isDocx = (f) => /\.docx$/i.test(f.filename);
const stemOf = (name) => name.replace(/\.[^./]+$/, '');

function findById(list, id, what) {
  const item = list.find((x) => String(x.id) === String(id));
  if (!item) throw new HttpError(404, `Unknown ${what}: ${id}`);
  return item;
}

// ------------------------------------------------------------------ auto-populate

const cap = (w) => (w ? w[0].toUpperCase() + w.slice(1).toLowerCase() : w);

function diff(field, current, next) {
  const cur = filled(current) ? String(current) : null;
  const action = cur === next ? 'skip_same' : cur === null ? 'fill' : 'update';
  return { field, action, current_value: cur, new_value: next, selected: !action.startsWith('skip') };
}

const item = (extracted, action) => ({ extracted, action, selected: !action.startsWith('skip'), disabled: false });

/** A plan read from a file: the name and role come from the file's name. */
export function planFromFileName(bg, filename, planId) {
  const words = stemOf(filename)
    .split(/[^A-Za-z]+/)
    .filter((w) => w && !/^(resume|cv|final|draft)$/i.test(w));
  const [first = 'Alex', last = 'Morgan', ...rest] = words;
  const title = rest.length ? rest.map(cap).join(' ') : 'Software Engineer';
  const p = bg.profile;
  const empty = /empty/i.test(filename);
  const hasSkill = (n) => bg.skills.some((s) => String(s.skill_name ?? s.name).toLowerCase() === n.toLowerCase());
  const skills = [
    ['Python', 'programming_language'],
    ['SQL', 'database'],
    ['Public speaking', 'soft_skill'],
  ].map(([name, category]) =>
    item({ skill_name: name, category, source: 'resume' }, hasSkill(name) ? 'skip_duplicate' : 'add'),
  );
  const school = 'Duke University';
  const knownSchool = bg.education.find((e) => e.institution === school);
  return {
    plan_id: planId,
    profile_diffs: [
      diff('first_name', p.first_name, cap(first)),
      diff('last_name', p.last_name, cap(last)),
      diff('current_job_title', p.current_job_title, title),
      diff('phone', p.phone, '555 0100'),
      diff('city', p.city, 'Raleigh'),
      diff('summary', p.summary, `${title} who ships careful, well-tested work.`),
    ],
    skills: empty ? [] : skills,
    work: empty
      ? []
      : [
          item(
            {
              job_title: title,
              company_name: 'Northwind Traders',
              start_date: '2019-02-01',
              end_date: '2021-03-31',
              is_current: false,
              location: 'Raleigh, NC',
              description: 'Owned the order pipeline end to end.',
              technologies_used: ['Python', 'Go', 'Kafka', 'PostgreSQL', 'Redis', 'Terraform', 'AWS'],
              achievements: ['Halved checkout latency', 'Mentored four engineers'],
              source: 'resume',
              verified: true,
              verification_reason: null,
            },
            bg.experiences.some((e) => e.company === 'Northwind Traders') ? 'skip_duplicate' : 'add',
          ),
        ],
    education: empty
      ? []
      : [
          item(
            {
              institution_name: school,
              degree_type: 'Master',
              degree: "Master's",
              field_of_study: 'Data Science',
              graduation_year: '2019',
              source: 'resume',
              verified: true,
              verification_reason: null,
            },
            knownSchool ? (filled(knownSchool.graduation_year) ? 'skip_duplicate' : 'fill_graduation_year') : 'add',
          ),
        ],
    certifications: empty
      ? []
      : [
          item(
            {
              name: 'Certified Scrum Master',
              issuer: 'Scrum Alliance',
              credential_id: 'CSM-1001',
              source: 'resume',
              verified: false,
              verification_reason: 'The issuer is not named in the résumé text.',
            },
            bg.certifications.some((c) => c.name === 'Certified Scrum Master') ? 'skip_duplicate' : 'add',
          ),
        ],
    projects: empty
      ? []
      : [
          item(
            {
              name: 'Ledger Lite',
              description: 'A small double-entry bookkeeping tool.',
              technologies: ['Rust', 'SQLite'],
              source: 'ai_fallback',
              verified: true,
              verification_reason: null,
            },
            bg.projects.some((x) => x.name === 'Ledger Lite') ? 'skip_duplicate' : 'add',
          ),
        ],
    warnings: /rate.?limit/i.test(filename) ? ['AI rate limit reached — skills were read without the AI.'] : [],
  };
}

function newPlan(bg, filename) {
  const planId = `plan-${bg.nextPlanId++}`;
  const plan = planFromFileName(bg, filename, planId);
  bg.plans[planId] = plan;
  return plan;
}

const chosen = (list) => (Array.isArray(list) ? list : []).filter((x) => x && x.selected && !String(x.action).startsWith('skip'));

function applyPlan(bg, plan) {
  const counts = {
    profile_fields_filled: 0,
    skills_added: 0,
    work_added: 0,
    education_added: 0,
    certifications_added: 0,
    projects_added: 0,
    skipped: 0,
  };
  const groups = ['profile_diffs', 'skills', 'work', 'education', 'certifications', 'projects'];
  for (const g of groups) {
    for (const x of Array.isArray(plan[g]) ? plan[g] : []) if (x && String(x.action).startsWith('skip')) counts.skipped++;
  }
  for (const d of chosen(plan.profile_diffs)) {
    if (typeof d.field !== 'string') continue;
    bg.profile[d.field] = d.new_value;
    counts.profile_fields_filled++;
  }
  for (const { extracted: e } of chosen(plan.skills)) {
    bg.skills.push({ id: bg.nextId++, skill_name: e.skill_name, skill_category: e.category, proficiency_level: null, years_experience: null });
    counts.skills_added++;
  }
  for (const { extracted: e } of chosen(plan.work)) {
    bg.experiences.push({
      id: bg.nextId++,
      company: e.company_name,
      title: e.job_title,
      location: e.location ?? '',
      start_date: String(e.start_date ?? '').slice(0, 7),
      end_date: e.is_current ? '' : String(e.end_date ?? '').slice(0, 7),
      current: e.is_current === true,
      description: e.description ?? '',
    });
    counts.work_added++;
  }
  for (const { extracted: e, action } of chosen(plan.education)) {
    const known = bg.education.find((x) => x.institution === e.institution_name);
    if (action === 'fill_graduation_year' && known) {
      known.graduation_year = known.end_year = e.graduation_year;
    } else {
      bg.education.push({
        id: bg.nextId++,
        institution: e.institution_name,
        degree_name: e.degree_type ?? e.degree ?? '',
        field_of_study: e.field_of_study ?? '',
        location: '',
        start_year: '',
        graduation_year: e.graduation_year ?? '',
        end_year: e.graduation_year ?? '',
        current: false,
        gpa: null,
      });
    }
    counts.education_added++;
  }
  for (const { extracted: e } of chosen(plan.certifications)) {
    bg.certifications.push({ id: bg.nextId++, name: e.name, issuer: e.issuer ?? null, issue_date: null, expiry_date: null, credential_id: e.credential_id ?? null, credential_url: null });
    counts.certifications_added++;
  }
  for (const { extracted: e } of chosen(plan.projects)) {
    bg.projects.push({ id: bg.nextId++, name: e.name, description: e.description ?? null, technologies: e.technologies ?? [], url: null });
    counts.projects_added++;
  }
  let qaSeeded = 0;
  if (!bg.qaSeeded) {
    bg.qaSeeded = true;
    qaSeeded = 4;
  }
  const report = completenessReport(bg);
  return {
    success: true,
    ...counts,
    qa_seeded: qaSeeded,
    qa_must_confirm: qaSeeded > 0 ? 1 : 0,
    profile_missing: Object.values(report.sections).filter((s) => s.status !== 'complete').map((s) => s.label),
    profile_percent: report.percent,
  };
}

// ------------------------------------------------------------------ lists

/**
 * GET, POST, PUT and DELETE for one list. `toRecord` turns a body into the
 * stored fields; `answer` wraps a created record.
 */
function registerList(router, bg, { path, list, member, toRecord, answer }) {
  router.get(path, () => ({ [member]: bg[list] }));
  router.post(path, ({ body }) => {
    const record = { id: bg.nextId++, ...toRecord(requireObject(body)) };
    bg[list].push(record);
    return answer(record);
  });
  router.put(`${path}/{id}`, ({ params, body }) => {
    const record = findById(bg[list], params.id, member);
    Object.assign(record, toRecord(requireObject(body)));
    return { success: true };
  });
  router.delete(`${path}/{id}`, ({ params }) => {
    const record = findById(bg[list], params.id, member);
    bg[list].splice(bg[list].indexOf(record), 1);
    return { success: true };
  });
}

const pick = (body, keys) => Object.fromEntries(keys.filter((k) => k in body).map((k) => [k, body[k]]));

export function register(router, state) {
  state.background ??= createBackgroundData();
  const bg = () => state.background;

  // Profile
  router.get('/api/user-profile', () => ({ profile: bg().profile }));
  router.post('/api/user-profile', ({ body }) => {
    Object.assign(bg().profile, requireObject(body));
    return { success: true };
  });
  router.get('/api/user-profile/completeness', () => ({ success: true, report: completenessReport(bg()) }));

  // Résumés
  router.get('/api/resumes', () => ({ resumes: bg().resumes }));
  router.post('/api/resumes', ({ req, body }) => {
    const b = bg();
    const { file, fields } = uploadedFile(req, body, isPdf, 'Résumés must be PDF files.');
    const id = b.nextResumeId++;
    const now = Math.floor(Date.now() / 1000);
    const resume = {
      id,
      name: (fields.name ?? '').trim() || stemOf(file.filename),
      pdf_path: `/data/resumes/${id}-${file.filename}`,
      is_default: b.resumes.length === 0,
      created_at: now,
      updated_at: now,
      profile_id: 1,
      file_hash: `sha-${id}`,
      file_size: file.size,
    };
    b.resumes.push(resume);
    b.resumeFiles[id] = { filename: file.filename, type: file.type, data: file.data };
    return { success: true, resume };
  });
  router.delete('/api/resumes/{id}', ({ params }) => {
    const b = bg();
    const resume = findById(b.resumes, params.id, 'résumé');
    b.resumes.splice(b.resumes.indexOf(resume), 1);
    delete b.resumeFiles[resume.id];
    if (resume.is_default && b.resumes.length > 0) b.resumes[0].is_default = true;
    return { success: true };
  });
  router.post('/api/resumes/{id}/set-default', ({ params }) => {
    const b = bg();
    const resume = findById(b.resumes, params.id, 'résumé');
    for (const r of b.resumes) r.is_default = r === resume;
    return { success: true };
  });
  router.get('/api/resumes/{id}/download', ({ params }) => {
    const b = bg();
    const resume = findById(b.resumes, params.id, 'résumé');
    const file = b.resumeFiles[resume.id];
    if (!file) throw new HttpError(404, 'The résumé file is missing.');
    return new RawBody(file.data, { 'Content-Type': 'application/pdf' });
  });

  // Cover letter
  router.get(
    '/api/user-profile/cover-letter',
    () => {
      const b = bg();
      const file = b.coverLetterFile;
      return { cover_letter: { ...b.coverLetter, ...(file ? { file_path: `/data/cover-letter/${file.filename}`, file_size: file.size } : {}) } };
    },
    { stored: () => ({ cover_letter: bg().coverLetter }) },
  );
  router.post('/api/user-profile/cover-letter/text', ({ body }) => {
    const { text } = requireObject(body);
    if (typeof text !== 'string') throw new HttpError(422, 'text must be a string');
    bg().coverLetter = { template: text };
    return { success: true };
  });
  router.post('/api/user-profile/cover-letter/upload', ({ req, body }) => {
    const { file } = uploadedFile(req, body, isPdf, 'The cover letter must be a PDF file.');
    bg().coverLetterFile = { filename: file.filename, size: file.size };
    return { success: true };
  });

  // Auto-populate
  router.post('/api/user-profile/resume/auto-populate/preview', ({ query }) => {
    const b = bg();
    const current = b.resumes.find((r) => r.is_default) ?? b.resumes[0];
    if (!current) throw new HttpError(400, 'No résumé on file — upload one first.');
    const file = b.resumeFiles[current.id];
    if (!file) throw new HttpError(404, 'The saved résumé file is missing.');
    const cached = query.get('force') === 'true' ? null : file.lastPlanId && b.plans[file.lastPlanId];
    const plan = cached || newPlan(b, file.filename);
    file.lastPlanId = plan.plan_id;
    return { success: true, plan };
  });
  router.post('/api/user-profile/resume/auto-populate/parse', ({ req, body }) => {
    const { file } = uploadedFile(req, body, (f) => isPdf(f) || isDocx(f), 'Only PDF and DOCX files can be read.');
    return { success: true, plan: newPlan(bg(), file.filename) };
  });
  router.post('/api/user-profile/resume/auto-populate/apply', ({ body }) => {
    const { plan_id: planId, plan } = requireObject(body);
    if (!bg().plans[planId]) throw new HttpError(404, `Unknown plan: ${planId}`);
    if (!plan || typeof plan !== 'object') throw new HttpError(422, 'plan is required');
    delete bg().plans[planId];
    return applyPlan(bg(), plan);
  });

  // Lists
  const text = (v) => (typeof v === 'string' ? v : v == null ? '' : String(v));
  registerList(router, state.background, {
    path: '/api/user-profile/work-experience',
    list: 'experiences',
    member: 'experiences',
    toRecord: (b) => ({
      company: text(b.company),
      title: text(b.position),
      location: text(b.location),
      start_date: text(b.start_date),
      end_date: text(b.end_date),
      current: b.current === true,
      description: text(b.description),
    }),
    answer: (r) => ({ success: true, experience: r }),
  });
  registerList(router, state.background, {
    path: '/api/user-profile/education',
    list: 'education',
    member: 'education',
    toRecord: (b) => pick(b, ['institution', 'degree_name', 'field_of_study', 'location', 'start_year', 'end_year', 'graduation_year', 'current', 'gpa']),
    answer: (r) => ({ success: true, education: r }),
  });
  registerList(router, state.background, {
    path: '/api/user-profile/certifications',
    list: 'certifications',
    member: 'certifications',
    toRecord: (b) => pick(b, ['name', 'issuer', 'issue_date', 'expiry_date', 'credential_id', 'credential_url']),
    answer: (r) => ({ success: true, id: r.id }),
  });
  registerList(router, state.background, {
    path: '/api/user-profile/projects',
    list: 'projects',
    member: 'projects',
    toRecord: (b) => pick(b, ['name', 'description', 'technologies', 'url']),
    answer: (r) => ({ success: true, data: r }),
  });

  // Skills
  router.get('/api/user-skills', () => ({ skills: bg().skills }));
  router.post('/api/user-skills', ({ body }) => {
    const b = bg();
    const { name, skill_category: category } = requireObject(body);
    if (typeof name !== 'string' || !name.trim()) return { success: false, error: 'Skill name is required' };
    if (b.skills.some((s) => String(s.skill_name).toLowerCase() === name.trim().toLowerCase())) {
      return { success: false, error: `"${name.trim()}" is already saved` };
    }
    const skill = { id: b.nextId++, skill_name: name.trim(), skill_category: category ?? 'other', proficiency_level: null, years_experience: null };
    b.skills.push(skill);
    return { success: true, id: skill.id, skill };
  });
  router.put('/api/user-skills/{id}', ({ params, body }) => {
    const skill = findById(bg().skills, params.id, 'skill');
    const b = requireObject(body);
    if ('years_experience' in b) {
      const y = b.years_experience;
      if (y !== null && !(Number.isInteger(y) && y >= 0 && y <= 60)) throw new HttpError(422, 'years_experience must be a whole number from 0 to 60');
      skill.years_experience = y;
    }
    if ('proficiency_level' in b) skill.proficiency_level = b.proficiency_level;
    return { success: true };
  });
  router.delete('/api/user-skills/{id}', ({ params }) => {
    const b = bg();
    const skill = findById(b.skills, params.id, 'skill');
    b.skills.splice(b.skills.indexOf(skill), 1);
    return { success: true };
  });

  // Required answers and preferences
  router.get('/api/application-preferences/sensitive', () => ({ sensitive: bg().sensitive }));
  router.post('/api/application-preferences/sensitive', ({ body }) => {
    const b = requireObject(body);
    const next = {};
    for (const k of [...REQUIRED_QUESTIONS, ...OPTIONAL_QUESTIONS]) {
      const v = b[k] ?? null;
      if (v !== null && typeof v !== 'boolean') throw new HttpError(422, `${k} must be true, false or null`);
      next[k] = v;
    }
    bg().sensitive = next;
    return { success: true };
  });
  router.get('/api/application-preferences', () => ({ preferences: bg().preferences }));
  router.post('/api/application-preferences', ({ body }) => {
    Object.assign(bg().preferences, requireObject(body));
    bg().preferencesReviewed = true;
    return { success: true };
  });
}
