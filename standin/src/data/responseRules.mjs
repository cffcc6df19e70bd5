// Demo rules of the shared response-rule store: never-apply filters and
// recruiter e-mail reply rules.

const filter = (id, name, field, condition, value, action, priority, isActive = true) => ({
  id,
  rule_name: name,
  rule_description: `${field} ${condition} "${value}" → ${action}`,
  rule_content: JSON.stringify({ condition, field, value, action }),
  is_active: isActive,
  applies_to: 'job_filter',
  priority,
});

export function createRuleData() {
  return {
    rules: [
      filter(1, 'No senior roles', 'title', 'contains', 'senior', 'skip', 0),
      filter(2, 'Skip staffing agencies', 'company', 'contains', 'staffing', 'skip', 1),
      {
        id: 3,
        rule_name: 'Thank recruiters by name',
        rule_description: 'Open with the recruiter’s first name.',
        rule_content: 'Thank the recruiter by name in the first sentence.',
        is_active: true,
        applies_to: 'recruiters',
        priority: 3,
      },
      filter(4, 'Remote only', 'location', 'excludes', 'remote', 'skip', 2, false),
    ],
    nextId: 5,
  };
}
