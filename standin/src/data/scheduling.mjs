// Demo data of the boards' schedules and today's sessions.

const HOUR = 3600_000;
const iso = (ms) => new Date(ms).toISOString().slice(0, 19).replace('T', ' ');

export function createScheduling() {
  const now = Date.now();
  return {
    nextId: 4,
    schedules: [
      {
        id: 1,
        platform: 'linkedin',
        time_of_day: '09:00 AM',
        schedule_type: 'daily',
        days_of_week: null,
        enabled: true,
        repeat_interval_mins: 90,
        max_duration_mins: 240,
        window_duration_mins: 480,
        last_run_at: iso(now - 20 * HOUR),
        next_run_at: iso(now + 4 * HOUR),
        last_result: null,
        last_result_reason: null,
        last_result_message: null,
        last_result_at: null,
      },
      {
        id: 2,
        platform: 'dice',
        time_of_day: '07:45 AM',
        schedule_type: 'weekly',
        days_of_week: 'mon,wed,fri',
        enabled: true,
        repeat_interval_mins: 60,
        max_duration_mins: 120,
        window_duration_mins: 360,
        last_run_at: iso(now - 26 * HOUR),
        next_run_at: iso(now + 30 * HOUR),
        last_result: 'blocked',
        last_result_reason: 'concurrency_cap',
        last_result_message: 'Three platforms were already running.',
        last_result_at: iso(now - 3 * HOUR),
      },
      {
        id: 3,
        platform: 'indeed',
        time_of_day: '06:30 PM',
        schedule_type: 'daily',
        days_of_week: null,
        enabled: false,
        repeat_interval_mins: null,
        max_duration_mins: null,
        window_duration_mins: null,
        last_run_at: null,
        next_run_at: null,
        last_result: null,
        last_result_reason: null,
        last_result_message: null,
        last_result_at: null,
      },
    ],
    sessions: { linkedin: 2, dice: 1 },
    // Boards whose save is refused, with the reason (a test sets it).
    refuse: {},
  };
}
