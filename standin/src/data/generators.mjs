// Demo state of the generators: cover-letter history, recruiter e-mail replies,
// the cover-letter tone and the writing samples.

const hoursAgo = (h) => new Date(Date.now() - h * 3_600_000).toISOString();

const LETTER_ACME = `Dear Acme hiring team,

I was glad to see the Senior Frontend Engineer opening. For the past six years I have built and kept fast, accessible interfaces for products people use every day, and the role reads like the work I enjoy most.

At my last company I led the move of a large dashboard to React and TypeScript, cut its load time in half and set up the component library three teams now share.

I would welcome the chance to talk about how I could help Acme ship with the same care.

Kind regards,
Jordan Avery`;

const LETTER_NORTHWIND = `Dear Northwind team,

Your Platform Engineer posting caught my eye because it asks for someone who cares about the boring parts: builds that stay green, deploys that never surprise anyone.

That has been my job for four years. I would be glad to bring it to Northwind.

Best,
Jordan Avery`;

const words = (t) => (t.trim() ? t.trim().split(/\s+/).length : 0);

export function createGenerators() {
  const letters = [
    {
      id: 2,
      company_name: 'Northwind Traders',
      job_title: 'Platform Engineer',
      job_description: 'Keep our CI/CD and Kubernetes platform healthy.',
      cover_letter_text: LETTER_NORTHWIND,
      created_at: hoursAgo(30),
    },
    {
      id: 1,
      company_name: 'Acme',
      job_title: 'Senior Frontend Engineer',
      job_description: 'React, TypeScript, accessibility, design systems.',
      cover_letter_text: LETTER_ACME,
      created_at: hoursAgo(76),
    },
  ];
  const replies = [
    {
      id: 2,
      subject: 'Interview availability',
      original_email:
        'Interview availability for the Staff Engineer role\n\nHi Jordan, thanks for applying! Could you share two times that work for a 45-minute call this week?\n\nBest, Priya',
      ai_generated_response:
        'Hi Priya,\n\nThank you for reaching out. Tuesday at 10:00 or Thursday at 14:00 both work well for me.\n\nBest regards,\nJordan',
      tone: 'professional',
      was_sent: true,
      created_at: hoursAgo(5),
      sent_at: hoursAgo(4),
    },
    {
      id: 1,
      subject: 'Quick chat?',
      original_email: 'Quick chat about a contract role?\n\nHello! I came across your profile and have a six-month contract that may interest you.',
      ai_generated_response: 'Hello,\n\nThanks for thinking of me. Could you share the rate range and whether the role is remote?\n\nBest,\nJordan',
      tone: 'professional',
      was_sent: false,
      created_at: hoursAgo(50),
      sent_at: null,
    },
  ];
  return {
    // How long an AI call takes; the test control may set it.
    generationDelayMs: 900,
    letters,
    nextLetterId: 3,
    replies,
    nextReplyId: 3,
    receivedBefore: 9,
    tone: 'default',
    samples: [
      {
        text: 'I like problems that look small and turn out not to be. Last spring a customer told us the export button was slow; it was, but only because every export rebuilt a report nobody had changed in months. Caching it took an afternoon. Explaining to three teams why their numbers now matched took a week, and that week taught me more about how our company works than the year before it.',
      },
      {
        text: 'My favourite part of any project is the first honest conversation with the people who will use it. Before I write code I ask them to show me the worst part of their day. Usually it is a spreadsheet, sometimes it is a phone call, once it was a printer. The fix is rarely what anyone asked for, and it is almost always smaller.',
      },
    ],
  };
}

export { words };
