export const AGREEMENT_VERSION = '2026-05-09';

export const AGREEMENT_MARKDOWN = `<!-- Bump AGREEMENT_VERSION whenever the terms below change. -->
# Corvane End User License Agreement

**Version: ${AGREEMENT_VERSION}**

> In plain words: Corvane runs on your computer and applies to jobs on your behalf, using the
> job-board accounts and the background you give it. You stay responsible for what is sent in
> your name, for following each job board's rules, and for checking the answers it writes.
> Your data stays on this computer unless you turn on a feature that says otherwise.

---

## 1. Who this agreement is between

This agreement is between you, the person installing or using Corvane, and the maker of Corvane.
By pressing **I accept** you agree to these terms. If you do not agree, press **Decline & quit**
and do not use the application.

## 2. What you may do

We grant you a personal, non-exclusive, non-transferable licence to install and use Corvane on
computers that you own or control, for your own job search.

- You may keep copies of the installer for your own reinstalls.
- You may not sell, rent, lend or sublicense Corvane, nor offer it as a service to others.
- You may not remove notices of ownership, nor take the application apart except where the law
  expressly allows it.

## 3. Automation on job boards

Corvane signs in to job boards with your own accounts and fills in application forms for you.
Job boards have their own terms of use, and some limit or forbid automated use.

- You decide which boards Corvane uses, and you remain bound by each board's terms.
- A board may slow down, challenge or close an account that it believes is automated. We cannot
  prevent this and are not responsible for it.
- Daily limits, pauses and schedules exist to keep your activity reasonable. Use them.

## 4. Your information and the answers Corvane writes

Corvane sends the profile, résumé and answers that you store in it to the employers you apply to.
Where you turn on AI answers, it drafts answers to questions it has not seen before.

- You are responsible for the truth of everything sent in your name.
- Review drafted answers, cover letters and replies before you rely on them. They can be wrong.
- Do not store other people's personal information in Corvane without their permission.

## 5. Where your data lives

Your profile, résumés, settings, application history and logs are kept in a data folder on this
computer. The background service that runs your automations listens only on this computer.

### 5.1 Anonymous reports

When crash reporting is switched on, Corvane sends an anonymous report when it crashes: the
version, the operating system, an anonymous device identifier and the technical details of the
error. It contains no résumé, profile or application content. You can switch it off at any time
in Settings, under \`Privacy\`.

### 5.2 Services you choose to connect

Features you switch on yourself, such as an AI provider, a mail account or a proxy, send the data
they need to the service you chose, under that service's own terms.

## 6. Updates

Corvane checks for signed updates and offers to install them. Updates may add, change or remove
features. An update is installed only after its signature has been checked.

## 7. No warranty

Corvane is provided **as is**. We do not promise that it will find you a job, that every
application will be submitted, that any job board will keep working with it, or that it will be
free of errors.

## 8. Limitation of liability

To the extent the law allows, we are not liable for lost opportunities, suspended accounts, lost
data or any indirect damage arising from the use of Corvane. Nothing in this agreement limits
rights that the law of your country gives you and that cannot be limited by contract.

## 9. Ending this agreement

You may end this agreement at any time by uninstalling Corvane and deleting its data folder. It
ends by itself if you break its terms. Sections 7 and 8 survive its end.

## 10. Changes to this agreement

When these terms change, the version at the top changes too, and Corvane asks you to read and
accept them again before you go on.

---

## Contact

Questions about this agreement, or about the data Corvane keeps, can be sent to the Corvane team
through the support page of the Corvane website. Please include the agreement version shown above.
`;
