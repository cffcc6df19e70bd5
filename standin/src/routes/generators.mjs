// Cover letters, recruiter e-mail replies, the cover-letter tone and the writing voice.
// AI calls answer after the state's generation delay; bad input gets 4xx, never 5xx.
import { HttpError } from '../router.mjs';
import { createGenerators, words } from '../data/generators.mjs';

const TONES = ['default', 'formal', 'warm', 'direct', 'quirky'];
const OPENINGS = {
  default: 'I was glad to see',
  formal: 'I am writing to apply for',
  warm: 'I smiled when I read',
  direct: 'I am a strong match for',
  quirky: 'I may have read your posting three times before finishing my coffee, which says something about',
};

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function requireText(body, field, label = field) {
  const v = body?.[field];
  if (typeof v !== 'string' || v.trim() === '') throw new HttpError(422, `${label} is required`);
  return v;
}

function letterFor(company, title, description, tone, samples) {
  const opening = OPENINGS[tone] ?? OPENINGS.default;
  const focus = description.trim().split(/[.\n]/)[0].trim().slice(0, 140);
  const voice = samples.length ? 'I care about the small problems that turn out to matter, and I talk to the people who use what I build.' : 'I care about doing the work well and explaining it clearly.';
  return `Dear ${company.trim()} hiring team,

${opening} the ${title.trim()} role. ${voice}

Your posting mentions: ${focus}. That is the work I have done for the past six years, most recently leading a small team through a rebuild that halved our load times.

I would welcome the chance to talk about how I could help ${company.trim()}.

Kind regards,
Jordan Avery`;
}

function questionsIn(text) {
  return text
    .split(/(?<=[.?!])\s+|\n+/)
    .map((s) => s.trim())
    .filter((s) => s.endsWith('?'));
}

function analyse(text) {
  const t = text.toLowerCase();
  const email_type = /interview|call|schedule/.test(t)
    ? 'interview_request'
    : /unfortunately|not moving forward|other candidates/.test(t)
      ? 'rejection'
      : /offer/.test(t)
        ? 'offer'
        : 'recruiter_outreach';
  const urgency = /asap|urgent|today|tomorrow/.test(t) ? 'high' : /this week|soon/.test(t) ? 'medium' : 'low';
  const sentiment = /unfortunately|regret/.test(t) ? 'negative' : /thanks|excited|glad|love/.test(t) ? 'positive' : 'neutral';
  return { email_type, urgency, sentiment, questions: questionsIn(text) };
}

function replyTo(text) {
  const firstName = /(?:^|\n)\s*(?:best|thanks|regards|cheers)[,!]?\s*([A-Z][a-z]+)/i.exec(text)?.[1];
  const asks = questionsIn(text).length;
  return `Hi${firstName ? ` ${firstName}` : ''},

Thank you for reaching out — I appreciate you thinking of me.${asks ? ' To your question: I am happy to share more detail and can make time this week.' : ''}

Could you tell me a little more about the team and the next steps?

Best regards,
Jordan`;
}

const firstLine = (text) => text.split(/\r?\n/).find((l) => l.trim())?.trim() ?? '';
const isToday = (iso) => new Date(iso).toDateString() === new Date().toDateString();

function readSampleList(body) {
  const list = body?.samples;
  if (!Array.isArray(list) || list.some((s) => typeof s !== 'string')) {
    throw new HttpError(422, 'samples must be a list of texts');
  }
  return list;
}

export function register(router, state) {
  state.generators ??= createGenerators();
  const g = () => state.generators;
  const aiDelay = () => sleep(Math.max(0, Number(g().generationDelayMs) || 0));

  // Cover letters
  router.post('/api/cover-letter/generate', async ({ body }) => {
    const company = requireText(body, 'company_name', 'Company name');
    const title = requireText(body, 'job_title', 'Job title');
    const description = requireText(body, 'job_description', 'Job description');
    await aiDelay();
    const text = letterFor(company, title, description, g().tone, g().samples);
    const entry = {
      id: g().nextLetterId++,
      company_name: company,
      job_title: title,
      job_description: description,
      cover_letter_text: text,
      created_at: new Date().toISOString(),
    };
    g().letters.unshift(entry);
    return { success: true, cover_letter: text, history_id: entry.id, history_saved: true };
  });

  router.get('/api/cover-letter/history', ({ query }) => {
    const limit = Math.max(1, Math.min(500, Number(query.get('limit')) || 50));
    return {
      history: g().letters.slice(0, limit).map((e) => ({
        id: e.id,
        company_name: e.company_name,
        job_title: e.job_title,
        preview: e.cover_letter_text.slice(0, 140),
        word_count: words(e.cover_letter_text),
        created_at: e.created_at,
      })),
    };
  });

  const letterIndex = (id) => g().letters.findIndex((e) => String(e.id) === id);

  router.get('/api/cover-letter/history/{id}', ({ params }) => {
    const i = letterIndex(params.id);
    if (i < 0) throw new HttpError(404, 'Cover letter not found');
    return { entry: g().letters[i] };
  });

  router.delete('/api/cover-letter/history/{id}', ({ params }) => {
    const i = letterIndex(params.id);
    if (i < 0) throw new HttpError(404, 'Cover letter not found');
    g().letters.splice(i, 1);
    return { success: true };
  });

  router.delete('/api/cover-letter/history', () => {
    const deleted = g().letters.length;
    g().letters = [];
    return { success: true, deleted };
  });

  // Recruiter e-mail replies
  router.post('/api/email-responder/generate', async ({ body }) => {
    const text = requireText(body, 'email_text', 'Email text');
    await aiDelay();
    const reply = replyTo(text);
    g().replies.unshift({
      id: g().nextReplyId++,
      subject: firstLine(text).slice(0, 120),
      original_email: text,
      ai_generated_response: reply,
      tone: typeof body.tone === 'string' ? body.tone : 'professional',
      was_sent: false,
      created_at: new Date().toISOString(),
      sent_at: null,
    });
    return { success: true, ai_generated_response: reply };
  });

  router.post('/api/email-responder/analyze', async ({ body }) => {
    const text = requireText(body, 'email_content', 'Email content');
    await aiDelay();
    return { success: true, analysis: analyse(text) };
  });

  router.post('/api/email-responder/test', async () => {
    await aiDelay();
    return { success: true, message: 'Email connection OK — the AI model answered.' };
  });

  router.get('/api/email-responder/stats', () => {
    const replies = g().replies;
    return {
      stats: {
        total_received: g().receivedBefore + replies.length,
        total_responded: replies.length,
        received_today: replies.filter((r) => isToday(r.created_at)).length,
      },
    };
  });

  router.get('/api/email-responder/history', ({ query }) => {
    const limit = Math.max(1, Math.min(500, Number(query.get('limit')) || 50));
    const respondedOnly = query.get('responded_only') === 'true';
    return { history: g().replies.filter((r) => !respondedOnly || r.was_sent).slice(0, limit) };
  });

  router.delete('/api/email-responder/history/{id}', ({ params }) => {
    const i = g().replies.findIndex((r) => String(r.id) === params.id);
    if (i < 0) throw new HttpError(404, 'Email reply not found');
    g().replies.splice(i, 1);
    return { success: true };
  });

  router.delete('/api/email-responder/history', () => {
    g().replies = [];
    return { success: true };
  });

  // Cover-letter tone and writing samples
  router.get('/api/user-profile/cover-letter-tone', () => ({ tone: g().tone }));

  router.put('/api/user-profile/cover-letter-tone', ({ body }) => {
    if (!TONES.includes(body?.tone)) throw new HttpError(422, `tone must be one of ${TONES.join(', ')}`);
    g().tone = body.tone;
    return { tone: g().tone };
  });

  router.get('/api/settings/ai-voice', () => ({ samples: g().samples.map((s) => ({ text: s.text })) }), {
    stored: () => ({ samples: g().samples }),
  });

  // The save answers plain texts, the read objects: the interface takes either.
  router.post('/api/settings/ai-voice', ({ body }) => {
    const list = readSampleList(body);
    g().samples = list.map((text) => ({ text }));
    return { samples: g().samples.map((s) => s.text) };
  });

  router.post('/api/settings/ai-voice/preview', async ({ body }) => {
    const list = readSampleList(body);
    if (list.length === 0) throw new HttpError(422, 'Add at least one sample');
    await aiDelay();
    return {
      cover_letter: letterFor(
        'Acme',
        'Senior Frontend Engineer',
        'Build fast, accessible interfaces in React and TypeScript.',
        g().tone,
        list,
      ),
    };
  });
}
