// Demo state of the rule store shared by the never-apply rules (applies_to
// "job_filter") and the recruiter-reply rules.

const filter = (condition, field, value, action) => JSON.stringify({ condition, field, value, action });

export function createResponseRules() {
  return {
    nextId: 7,
    rules: [
      {
        id: 1,
        rule_name: 'Skip senior titles',
        rule_description: 'title contains "senior" → skip',
        rule_content: filter('contains', 'title', 'senior', 'skip'),
        priority: 0,
        applies_to: 'job_filter',
        is_active: true,
      },
      {
        id: 2,
        rule_name: 'Thank recruiters by name',
        rule_description: 'Open with the recruiter’s first name.',
        rule_content: 'Always thank the recruiter by their first name in the first sentence.',
        priority: 1,
        applies_to: 'recruiters',
        is_active: true,
      },
      {
        id: 3,
        rule_name: 'Offer two time slots',
        rule_description: '',
        rule_content: 'When asked for availability, offer two concrete time slots on different days.',
        priority: 3,
        applies_to: 'interviews',
        is_active: true,
      },
      {
        id: 4,
        rule_name: 'Skip staffing agencies',
        rule_description: 'company contains "staffing" → skip',
        rule_content: filter('contains', 'company', 'staffing', 'skip'),
        priority: 1,
        applies_to: 'job_filter',
        is_active: true,
      },
      {
        id: 5,
        rule_name: 'Stay gracious after a no',
        rule_description: 'Short and warm.',
        rule_content: 'Thank them for their time, ask to be kept in mind for future roles, and keep it under 60 words.',
        priority: 5,
        applies_to: 'rejections',
        is_active: true,
      },
      {
        id: 6,
        rule_name: 'No exclamation marks',
        rule_description: '',
        rule_content: 'Never use exclamation marks.',
        priority: 7,
        applies_to: 'all',
        is_active: false,
      },
    ],
  };
}
