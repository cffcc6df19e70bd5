import { PageHeader } from './ui';

/** Stands in the Answers tab until the saved answers library takes its place. */
export default function AnswersSlot() {
  return (
    <div className="page">
      <PageHeader title="Saved answers" subtitle="Questions you answer once, typed word for word on every application." />
      <div className="card empty-state">
        <p className="empty-state-title">Saved answers are on their way.</p>
        <p>This tab will list the answers the bot reuses on applications.</p>
      </div>
    </div>
  );
}
