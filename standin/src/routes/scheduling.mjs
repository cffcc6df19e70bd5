// Scheduling: each board's schedule and today's sessions. A save is checked
// field by field; `POST /__control/state {"scheduling": {"refuse": {"dice": "why"}}}`
// makes a board's save fail with that reason.
import { HttpError } from '../router.mjs';
import { createScheduling } from '../data/scheduling.mjs';
import { BOARDS } from '../state.mjs';

const TIME = /^(0[1-9]|1[0-2]):([0-5]\d) (AM|PM)$/;
const TYPES = new Set(['daily', 'weekly']);
const DAYS = new Set(['mon', 'tue', 'wed', 'thu', 'fri', 'sat', 'sun']);

// Any whole number of minutes from 1 up, as the page's fields allow: a 36-hour window is 2160.
function minutesField(body, name) {
  const v = body[name];
  if (v === null || v === undefined) return null;
  if (!Number.isSafeInteger(v) || v < 1) throw new HttpError(422, `${name} must be a whole number of minutes, at least 1`);
  return v;
}

/** The next time of day after now, as the backend writes it. */
function nextRun(timeOfDay, now = new Date()) {
  const [, h, m, half] = TIME.exec(timeOfDay);
  const hours = (Number(h) % 12) + (half === 'PM' ? 12 : 0);
  const next = new Date(now.getFullYear(), now.getMonth(), now.getDate(), hours, Number(m));
  if (next <= now) next.setDate(next.getDate() + 1);
  const pad = (n) => String(n).padStart(2, '0');
  return `${next.getFullYear()}-${pad(next.getMonth() + 1)}-${pad(next.getDate())} ${pad(hours)}:${m}:00`;
}

export function register(router, state) {
  state.scheduling ??= createScheduling();
  const sch = () => state.scheduling;

  router.get('/api/schedule', () => ({ schedules: sch().schedules }));

  router.post('/api/schedule', ({ body }) => {
    if (!body || typeof body !== 'object' || Array.isArray(body)) throw new HttpError(422, 'Expected a JSON object');
    const platform = String(body.platform ?? '').toLowerCase();
    if (!BOARDS.includes(platform)) throw new HttpError(422, `Unknown platform: ${body.platform}`);
    const refused = sch().refuse?.[platform];
    if (refused) throw new HttpError(409, refused);
    if (typeof body.enabled !== 'boolean') throw new HttpError(422, 'enabled must be true or false');
    const time = body.time_of_day ?? null;
    if (time !== null && !(typeof time === 'string' && TIME.test(time))) throw new HttpError(422, 'time_of_day must look like 09:00 AM');
    const type = body.schedule_type ?? 'daily';
    if (!TYPES.has(type)) throw new HttpError(422, 'schedule_type must be daily or weekly');
    const days = body.days_of_week ?? null;
    if (days !== null && !(typeof days === 'string' && days.split(',').every((d) => DAYS.has(d.trim())))) {
      throw new HttpError(422, 'days_of_week must list days such as mon,wed,fri');
    }
    const fields = {
      platform,
      enabled: body.enabled,
      schedule_type: type,
      time_of_day: time,
      days_of_week: days,
      repeat_interval_mins: minutesField(body, 'repeat_interval_mins'),
      max_duration_mins: minutesField(body, 'max_duration_mins'),
      window_duration_mins: minutesField(body, 'window_duration_mins'),
    };
    let schedule = sch().schedules.find((s) => s.platform === platform);
    if (!schedule) {
      schedule = {
        id: sch().nextId++,
        last_run_at: null,
        last_result: null,
        last_result_reason: null,
        last_result_message: null,
        last_result_at: null,
      };
      sch().schedules.push(schedule);
    }
    Object.assign(schedule, fields, { next_run_at: fields.enabled && time ? nextRun(time) : null });
    return { success: true, schedule };
  });

  router.get('/api/jobs/sessions/today', () => ({ sessions: sch().sessions, by_hour: {} }));
}
