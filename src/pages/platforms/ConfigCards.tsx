// The side cards of a board's configuration page: pace, jobs per run, daily cap and proxy routing.
import { useQuery } from '@tanstack/react-query';
import { useEffect, useMemo, useState } from 'react';
import { failureTextOrUnknown } from '../../shared/api/errorText';
import { useDraft } from '../../shared/components/draft';
import { hasData, KeptNote, ReadBlock, readMark, unreadReason, viewOf } from '../../shared/components/ReadState';
import { useBoardLimits } from '../../shared/domain/boards';
import { addToast } from '../../shared/toasts/store';
import { readJobsPerRun, readPace, useJobSearchSettings, useSpeedSettings, type Pace } from '../../shared/domain/searchSettings';
import { proxySettingsQuery, readProxy } from '../../shared/domain/proxySettings';
import { useSaveCap, useSaveJobsPerRun, useSavePace, useSaveRouting } from './api';
import { capBar, checkCap, checkJobsPerRun, PACES } from './runConfig';

interface CardProps {
  slug: string;
  name: string;
}

export function PaceCard({ slug, name }: CardProps) {
  const speed = useSpeedSettings();
  const save = useSavePace();
  // The choice shows at once and gives way to the next answer from the backend.
  const [choice, setChoice] = useState<Pace | null>(null);
  useEffect(() => setChoice(null), [speed.data]);
  // No pace is the current one until the stored pace is read.
  const current = choice ?? (speed.data === undefined ? undefined : readPace(speed.data, slug));
  const unread = unreadReason([{ what: 'the pace', read: speed }]);

  const pick = async (pace: Pace) => {
    setChoice(pace);
    try {
      await save.mutateAsync({ [slug]: pace });
      addToast('success', `${name} pace set to ${pace}.`);
    } catch (error) {
      setChoice(null);
      addToast('error', `Could not save pace: ${failureTextOrUnknown(error)}`);
    }
  };

  return (
    <section className="card config-card" aria-labelledby="pace-title">
      <h2 id="pace-title" className="card-title">
        Speed &amp; throttle
      </h2>
      <p className="card-text">
        How fast the bot works on {name}. Slow is safest; Fast is more likely to trip bot detection. A global pacing
        multiplier in Settings applies on top of this.
      </p>
      <ReadBlock read={speed} what="the pace">
        {() => null}
      </ReadBlock>
      <div role="radiogroup" aria-labelledby="pace-label" className="pace-switch" {...readMark(viewOf(speed))}>
        <span id="pace-label" className="form-label">
          Pace <span className="form-hint">slow is safest</span>
        </span>
        <div className="pace-options">
          {PACES.map((p) => (
            <button
              key={p.value}
              type="button"
              role="radio"
              aria-checked={current === p.value}
              className={`pace-option${current === p.value ? ' pace-option--on' : ''}`}
              disabled={unread !== null || save.isPending}
              title={unread ?? undefined}
              onClick={() => void pick(p.value)}
            >
              <span className="pace-option-label">{p.label}</span>
              <span className="pace-option-hint">{p.hint}</span>
            </button>
          ))}
        </div>
      </div>
    </section>
  );
}

/** "Unsaved" beside a card's Save while its field differs from what is stored. */
const UnsavedMark = ({ shown }: { shown: boolean }) => (shown ? <span className="unsaved-marker config-card-mark">Unsaved</span> : null);

export function JobsPerRunCard({ slug, name }: CardProps) {
  const settings = useJobSearchSettings();
  const save = useSaveJobsPerRun();
  const stored = useMemo(() => {
    if (settings.data === undefined) return undefined;
    const saved = readJobsPerRun(settings.data)[slug];
    return { perRun: saved === undefined ? '' : String(saved) };
  }, [settings.data, slug]);
  const draft = useDraft(stored, { perRun: '' }, { saving: save.isPending });
  const value = draft.values.perRun;
  const unread = unreadReason([{ what: 'jobs per run', read: settings }]);

  const submit = async () => {
    if (settings.data === undefined) return;
    const sent = draft.values;
    const checked = checkJobsPerRun(sent.perRun);
    if (!checked.ok) return void addToast('error', checked.message);
    try {
      // This board's value alone: another board's, stored by another writer meanwhile, stays.
      await save.mutateAsync({ [slug]: checked.value });
      draft.markSaved(sent);
      addToast('success', `${name} will pull up to ${checked.value} jobs per run.`);
    } catch (error) {
      addToast('error', `Could not save: ${failureTextOrUnknown(error)}`);
    }
  };

  return (
    <section className="card config-card" aria-labelledby="per-run-title">
      <h2 id="per-run-title" className="card-title">
        Jobs per run
      </h2>
      <p className="card-text">
        How many jobs the bot pulls and attempts on {name} in a single run — separate from the daily cap, which is a
        cumulative ceiling for the whole day.
      </p>
      <ReadBlock read={settings} what="jobs per run">
        {() => null}
      </ReadBlock>
      <form
        className="inline-form"
        noValidate
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <label htmlFor="per-run" className="form-label">
          Jobs per run <span className="form-hint">default 10</span>
        </label>
        <div className="inline-form-row">
          <input
            id="per-run"
            type="number"
            min={1}
            max={500}
            placeholder="10"
            value={value}
            disabled={settings.data === undefined || save.isPending}
            onChange={(e) => draft.update({ perRun: e.target.value })}
          />
          <UnsavedMark shown={draft.dirty} />
          <button type="submit" className="button" disabled={unread !== null || save.isPending} title={unread ?? undefined}>
            {save.isPending ? 'Saving…' : 'Save'}
          </button>
        </div>
      </form>
    </section>
  );
}

export function CapCard({ slug, name }: CardProps) {
  const limits = useBoardLimits(slug);
  const save = useSaveCap(slug);
  const record = limits.data;
  // A new record (today's count moves on) keeps what the user typed.
  const stored = useMemo(() => (record ? { override: record.override === null ? '' : String(record.override) } : undefined), [record]);
  const draft = useDraft(stored, { override: '' }, { saving: save.isPending });
  const value = draft.values.override;

  const submit = async () => {
    const sent = draft.values;
    const checked = checkCap(sent.override);
    if (!checked.ok) return void addToast('error', checked.message);
    try {
      await save.mutateAsync(checked.value);
      draft.markSaved(sent);
      addToast('success', checked.value === null ? 'Reverted to the default cap.' : `Cap set to ${checked.value}/day.`);
    } catch (error) {
      addToast('error', `Could not save cap: ${failureTextOrUnknown(error)}`);
    }
  };

  return (
    <section className="card config-card" aria-labelledby="cap-title">
      <h2 id="cap-title" className="card-title">
        Daily application cap
      </h2>
      <ReadBlock
        read={limits}
        what="the daily cap"
        loading={
          <p className="card-text" aria-hidden="true">
            Loading…
          </p>
        }
      >
        {(record) => {
          const bar = capBar(record.applied_today, record.effective);
          return (
            <>
              <p className="card-text">
                A soft brake. When the bot hits this number for the day on {name}, it stops on its own. The default (
                {record.default ?? '—'}) is a conservative day-one cap — raise it once you’ve had a few smooth days.
              </p>
              <p className="form-label" id="cap-meter-label">
                Daily cap — today {record.applied_today} / {record.effective ?? '—'}
              </p>
              <div
                className={`meter${bar.warm ? ' meter--warm' : ''}`}
                role="meter"
                aria-labelledby="cap-meter-label"
                aria-valuemin={0}
                aria-valuemax={100}
                aria-valuenow={bar.percent}
              >
                <span className="meter-fill" style={{ width: `${bar.percent}%` }} />
              </div>
              <form
                className="inline-form"
                noValidate
                onSubmit={(e) => {
                  e.preventDefault();
                  void submit();
                }}
              >
                <div className="inline-form-row">
                  <input
                    type="number"
                    min={1}
                    max={500}
                    aria-label={`Your override (blank = default of ${record.default ?? '—'})`}
                    placeholder={record.default === null ? '' : String(record.default)}
                    value={value}
                    disabled={save.isPending}
                    onChange={(e) => draft.update({ override: e.target.value })}
                  />
                  <UnsavedMark shown={draft.dirty} />
                  <button type="submit" className="button" disabled={save.isPending}>
                    {save.isPending ? 'Saving…' : 'Save cap'}
                  </button>
                </div>
              </form>
              {record.risk_tip && <p className="form-note">{record.risk_tip}</p>}
            </>
          );
        }}
      </ReadBlock>
    </section>
  );
}

export function ProxyCard({ slug, name }: CardProps) {
  const proxyQuery = useQuery(proxySettingsQuery);
  const save = useSaveRouting();
  const [choice, setChoice] = useState<boolean | null>(null);
  useEffect(() => setChoice(null), [proxyQuery.data]);
  const view = viewOf(proxyQuery);
  const proxy = hasData(view) ? readProxy(view.data) : null;
  // The card shows while the proxy is on, and while that is not known.
  if (proxy && !proxy.enabled) return null;
  const routed = choice ?? (proxy ? !proxy.disabledPlatforms.includes(slug) : false);

  const change = async (next: boolean) => {
    if (!proxy) return;
    setChoice(next);
    try {
      await save.mutateAsync({ slug, routed: next });
      addToast(
        'success',
        next ? `${name} will route through your proxy.` : `${name} will connect directly, without the proxy.`,
      );
    } catch (error) {
      setChoice(null);
      addToast('error', `Could not save proxy routing: ${failureTextOrUnknown(error)}`);
    }
  };

  return (
    <section className="card config-card" aria-labelledby="proxy-title">
      <h2 id="proxy-title" className="card-title">
        Proxy
      </h2>
      {proxy ? (
        <>
          {view.state === 'kept' && <KeptNote what="your proxy settings" view={view} />}
          <p className="card-text">
            Your proxy is on. Choose whether {name} goes through it. LinkedIn in particular is happier on a direct
            connection.
          </p>
          <label className="form-check form-check-block">
            <input
              type="checkbox"
              checked={routed}
              disabled={save.isPending}
              onChange={(e) => void change(e.target.checked)}
            />
            <span>
              Route through proxy
              <span className="form-note">Host and credentials live in Settings → When sites block you.</span>
            </span>
          </label>
        </>
      ) : (
        <ReadBlock read={view} what="your proxy settings">
          {() => null}
        </ReadBlock>
      )}
    </section>
  );
}
