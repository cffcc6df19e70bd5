import { useEffect, useRef, useState, type CSSProperties } from 'react';
import { failureTextOrUnknown } from '../../../shared/api/errorText';
import { addToast } from '../../../shared/toasts/store';
import type { ActivitySummary } from './summary';
import { goalColour, goalProgress, GOAL_KEY, parseGoalInput, roundOneDecimal } from './summary';

interface Props {
  summary: ActivitySummary | null;
  weekActual: number;
  goal: number;
  onGoalChange: (goal: number) => void;
}

/** A figure still being read. */
const Placeholder = () => <div className="summary-card__placeholder" aria-hidden="true" data-read-state="loading" />;

function Card({ label, value, loading }: { label: string; value: string; loading: boolean }) {
  return (
    <div className="summary-card">
      <div className="summary-card__label">{label}</div>
      {loading ? <Placeholder /> : <div className="summary-card__value">{value}</div>}
    </div>
  );
}

function WeeklyGoalCard({ actual, goal, loading, onGoalChange }: { actual: number; goal: number; loading: boolean; onGoalChange: (g: number) => void }) {
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState('');
  const field = useRef<HTMLInputElement>(null);
  const progress = goalProgress(actual, goal);

  useEffect(() => {
    if (editing) field.current?.select();
  }, [editing]);

  const save = () => {
    const next = parseGoalInput(draft, goal);
    setEditing(false);
    onGoalChange(next);
    try {
      window.localStorage.setItem(GOAL_KEY, String(next));
      if (next !== goal) addToast('success', `Weekly goal set to ${next}.`);
    } catch (err) {
      addToast('error', `Couldn't save goal: ${failureTextOrUnknown(err)}`);
    }
  };

  return (
    <div className="summary-card summary-card--goal" style={{ '--goal-colour': `var(${goalColour(progress)})` } as CSSProperties}>
      <div className="summary-card__label">
        Weekly Goal
        {!editing && (
          <button
            type="button"
            className="icon-button summary-card__edit"
            aria-label="Set goal"
            title="Set goal"
            onClick={() => {
              setDraft(String(goal));
              setEditing(true);
            }}
          >
            ✎
          </button>
        )}
      </div>
      {loading ? (
        <Placeholder />
      ) : editing ? (
        <div className="goal-edit">
          <input
            ref={field}
            type="number"
            min={1}
            aria-label="Weekly goal"
            value={draft}
            onChange={(e) => setDraft(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter') save();
              if (e.key === 'Escape') setEditing(false);
            }}
          />
          <button type="button" className="icon-button" aria-label="Save goal" onClick={save}>
            ✓
          </button>
          <button type="button" className="icon-button" aria-label="Cancel" onClick={() => setEditing(false)}>
            ✕
          </button>
        </div>
      ) : (
        <div className="summary-card__value">
          {actual}
          <span className="goal-of"> / {goal}</span>
        </div>
      )}
      {!loading && (
        <>
          <div className="goal-bar" role="progressbar" aria-label="Weekly goal progress" aria-valuenow={progress} aria-valuemin={0} aria-valuemax={100}>
            <span style={{ width: `${progress}%` }} />
          </div>
          <div className="goal-caption">{progress}% of weekly goal</div>
        </>
      )}
    </div>
  );
}

/** The six summary cards, the weekly goal second. */
export function SummaryCards({ summary, weekActual, goal, onGoalChange }: Props) {
  const loading = summary === null;
  const s = summary ?? { totalApplications: 0, jobsScraped: 0, jobsPending: 0, dailyAverage: 0, successRate: 0 };
  return (
    <div className="summary-cards">
      <Card label="Application Velocity" value={`${roundOneDecimal(s.dailyAverage).toFixed(1)}/day`} loading={loading} />
      <WeeklyGoalCard actual={weekActual} goal={goal} loading={loading} onGoalChange={onGoalChange} />
      <Card label="Jobs Found" value={String(s.jobsScraped)} loading={loading} />
      <Card label="Pending in Queue" value={String(s.jobsPending)} loading={loading} />
      <Card label="Total Applied" value={String(s.totalApplications)} loading={loading} />
      <Card label="Completion Rate" value={`${s.successRate.toFixed(1)}%`} loading={loading} />
    </div>
  );
}
