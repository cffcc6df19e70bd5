// Demo data of the user's background: profile, résumés, lists, answers.

/** A one-page PDF whose only text is `line`. */
export function tinyPdf(line) {
  const stream = `BT /F1 18 Tf 72 720 Td (${line.replace(/[()\\]/g, '')}) Tj ET`;
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>',
    `<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ];
  let out = '%PDF-1.4\n';
  const offsets = [];
  objects.forEach((o, i) => {
    offsets.push(out.length);
    out += `${i + 1} 0 obj\n${o}\nendobj\n`;
  });
  const xref = out.length;
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const o of offsets) out += `${String(o).padStart(10, '0')} 00000 n \n`;
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, 'latin1');
}

const DAY = 86_400;
const NOW = 1_767_225_600; // 2026-01-01

export function createBackgroundData() {
  const resumePdf = tinyPdf('Jordan Avery - Senior Software Engineer');
  return {
    profile: {
      first_name: 'Jordan',
      last_name: 'Avery',
      preferred_name: '',
      email: 'jordan.avery@example.com',
      phone: '919 555 0142',
      phone_country_code: '+1',
      street_address: '',
      city: 'Durham',
      state: 'NC',
      zip_code: '27701',
      country: 'United States',
      nearby_cities: '["Raleigh","Chapel Hill"]',
      linkedin_url: 'https://www.linkedin.com/in/jordan-avery',
      english_proficiency: 'Native',
      languages_spoken: 'Spanish',
      open_to_remote: true,
      current_job_title: 'Senior Software Engineer',
      years_of_experience: 8,
      desired_salary: '165000',
      no_prior_experience: false,
      summary: '',
      reason_for_leaving: '',
    },
    resumes: [
      {
        id: 1,
        name: 'General',
        pdf_path: '/data/resumes/jordan-avery-general.pdf',
        is_default: true,
        created_at: NOW - 12 * DAY,
        updated_at: NOW - 12 * DAY,
        profile_id: 1,
        file_hash: 'demo-general',
        file_size: resumePdf.length,
      },
    ],
    resumeFiles: { 1: { filename: 'jordan-avery-general.pdf', type: 'application/pdf', data: resumePdf } },
    nextResumeId: 2,
    coverLetter: {
      template:
        'Dear Hiring Manager,\n\nI build reliable software with small, careful teams. I would be glad to bring that to your team.\n\nBest regards,\nJordan Avery',
    },
    coverLetterFile: null,
    experiences: [
      {
        id: 11,
        company: 'Harbor Analytics',
        title: 'Senior Software Engineer',
        location: 'Durham, NC',
        start_date: '2021-04',
        end_date: '',
        current: true,
        description: 'Lead the data-ingest team; cut pipeline failures by 60%.',
      },
      {
        id: 12,
        company: 'Pinecone Labs',
        title: 'Software Engineer',
        location: 'Remote',
        start_date: '2017-06',
        end_date: '2021-03',
        current: false,
        description: 'Built the billing service and its test suite.',
      },
    ],
    education: [
      {
        id: 21,
        institution: 'North Carolina State University',
        degree_name: 'Bachelor',
        field_of_study: 'Computer Science',
        location: 'Raleigh, NC',
        start_year: '2013-08',
        graduation_year: '2017-05',
        end_year: '2017-05',
        current: false,
        gpa: '3.6',
      },
    ],
    certifications: [
      {
        id: 31,
        name: 'AWS Certified Solutions Architect',
        issuer: 'Amazon Web Services',
        issue_date: '2023-02-14',
        expiry_date: '2026-02-14',
        credential_id: 'AWS-ASA-7781',
        credential_url: null,
      },
    ],
    projects: [
      {
        id: 41,
        name: 'Trailhead',
        description: 'An offline-first hiking log.',
        technologies: ['React', 'TypeScript', 'SQLite'],
        url: 'https://example.com/trailhead',
      },
    ],
    skills: [
      { id: 51, skill_name: 'Python', skill_category: 'programming_language', proficiency_level: 'expert', years_experience: 8 },
      { id: 52, skill_name: 'TypeScript', skill_category: 'language', proficiency_level: 'advanced', years_experience: 5 },
      { id: 53, skill_name: 'PostgreSQL', skill_category: 'database', proficiency_level: null, years_experience: null },
      { id: 54, skill_name: 'Docker', skill_category: 'tool', proficiency_level: 'advanced', years_experience: null },
      { id: 55, skill_name: 'Mentoring', skill_category: 'soft_skill', proficiency_level: null, years_experience: 4 },
      { id: 56, skill_name: 'Machine learning', skill_category: 'ai_ml', proficiency_level: 'intermediate', years_experience: 2 },
    ],
    nextId: 100,
    sensitive: {
      work_authorized: true,
      us_citizen: null,
      requires_sponsorship: false,
      age_18_plus: true,
      criminal_history: false,
      background_check_consent: true,
      drug_test_consent: true,
      security_clearance: null,
      holds_clearance: null,
      terminated_for_cause: null,
    },
    preferences: {
      drivers_license: 1,
      open_to_travel: false,
      start_date: '2 weeks',
      preferred_work_arrangement: 'Hybrid',
    },
    preferencesReviewed: false,
    qaSeeded: false,
    plans: {},
    nextPlanId: 1,
  };
}
