// Demo data of the application services: run alerts and review mode.

export function createServicesState() {
  return {
    // GET /api/system/run-alerts; tests set their own with POST /__control/state {"runAlerts": [...]}.
    runAlerts: [],
    review: { enabled: false, pending: null, silent: false, decisions: [] },
  };
}

/** An application waiting for review, as the backend describes it. */
export function demoReviewSummary() {
  return {
    job_title: 'Senior Data Engineer',
    company: 'Northwind Analytics',
    platform: 'LinkedIn',
    job_url: 'https://www.linkedin.com/jobs/view/4012345678',
    cover_letter:
      'Dear Northwind hiring team,\n\nI have spent six years building data pipelines that analysts trust. ' +
      'At my current role I moved our nightly batch to streaming and cut report latency from hours to minutes.\n\n' +
      'I would be glad to bring the same care to your platform.\n\nKind regards,\nJane Doe',
    qa_answers: [
      { q: 'How many years of experience do you have with Python?', a: '6' },
      { q: 'Are you authorized to work in the United States?', a: 'Yes' },
      { q: 'Will you now or in the future require sponsorship?', a: 'No' },
    ],
    custom_fields: [
      { label: 'Desired salary', value: '165,000' },
      { label: 'Earliest start date', value: 'Two weeks after an offer' },
    ],
  };
}
