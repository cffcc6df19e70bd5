// Reads a résumé with the backend's extraction, lets the user review every
// proposed change, and applies the chosen ones.
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useNavigate } from 'react-router-dom';
import { ApiError } from '../../api/client';
import { failureTextOrUnknown } from '../../api/errorText';
import { hasData, LoadFailed, viewOf } from '../ReadState';
import { useFilePicker } from '../useFilePicker';
import { addToast } from '../../toasts/store';
import { backgroundTabPath, type BackgroundTab } from '../../domain/profile';
import { isPdfFile, refreshResumes, resumesQueryOptions, uploadResume } from '../../domain/resumes';
import { applyPlan, parsePlan, previewPlan, refreshAfterApply } from '../../domain/autopopulate/calls';
import {
  addedText,
  countToApply,
  dialogPhase,
  elapsedText,
  GROUPS,
  isRateLimitWarning,
  isSelectable,
  missingLabelTab,
  readingMessage,
  readingPercent,
  seededText,
  selectRows,
  updateRow,
  allSelected,
  type ApplyResult,
  type Group,
  type Plan,
  type Row,
} from '../../domain/autopopulate/plan';
import { PlanGroup } from './PlanGroup';
import './autopopulate.css';

export interface AutoPopulateProps {
  /** Asks the opener to close the dialog. */
  onClose: () => void;
  /** Runs after a successful apply. */
  onApplied?: (result: ApplyResult) => void;
}

interface ReadError {
  status: number | null;
  message: string;
}

type Running = null | 'preview' | 'parse' | 'upload' | 'apply';

function readErrorOf(error: unknown): ReadError {
  return { status: error instanceof ApiError ? error.status : null, message: failureTextOrUnknown(error) };
}

export function AutoPopulateDialog({ onClose, onApplied }: AutoPopulateProps) {
  const client = useQueryClient();
  const navigate = useNavigate();
  const resumes = useQuery(resumesQueryOptions);
  const [plan, setPlan] = useState<Plan | null>(null);
  const [result, setResult] = useState<ApplyResult | null>(null);
  const [previewFile, setPreviewFile] = useState<File | null>(null);
  const [running, setRunning] = useState<Running>(null);
  const [readError, setReadError] = useState<ReadError | null>(null);
  const [applyError, setApplyError] = useState<string | null>(null);
  const started = useRef(false);
  // Answers of a dialog that has closed are dropped.
  const live = useRef(true);
  useEffect(() => () => void (live.current = false), []);

  const read = useCallback(async (kind: 'preview' | 'parse', run: () => Promise<Plan>) => {
    setRunning(kind);
    setReadError(null);
    try {
      const next = await run();
      if (!live.current) return;
      setPlan(next);
      setApplyError(null);
    } catch (error) {
      if (live.current) setReadError(readErrorOf(error));
    } finally {
      if (live.current) setRunning(null);
    }
  }, []);

  const preview = useCallback((force: boolean) => read('preview', () => previewPlan(force)), [read]);
  const parse = useCallback(
    (file: File, force: boolean) => {
      setPreviewFile(file);
      return read('parse', () => parsePlan(file, force));
    },
    [read],
  );

  const resumesView = viewOf(resumes);
  // A count only of a list read; the dialog shows the list's loading or failure otherwise.
  const resumesRead = hasData(resumesView);
  const resumeCount = resumesRead ? resumesView.data.length : 0;
  useEffect(() => {
    if (started.current || !resumesRead || resumeCount === 0 || plan || result) return;
    started.current = true;
    void preview(false);
  }, [resumesRead, resumeCount, plan, result, preview]);

  const saveAndRead = async (file: File) => {
    if (!isPdfFile(file)) {
      addToast('info', 'Only PDFs can be saved as a resume — previewing without saving.');
      return parse(file, false);
    }
    setRunning('upload');
    try {
      await uploadResume(file);
      if (!live.current) return;
      addToast('success', `Saved ${file.name} — reading it now…`);
      void refreshResumes(client);
      await preview(false);
    } catch (error) {
      if (!live.current) return;
      addToast('error', `Couldn't save your resume: ${failureTextOrUnknown(error)}`);
      setRunning(null);
    }
  };

  const apply = async () => {
    if (!plan) return;
    setRunning('apply');
    setApplyError(null);
    try {
      const applied = await applyPlan(plan);
      if (!live.current) return;
      setResult(applied);
      void refreshAfterApply(client, applied);
      onApplied?.(applied);
    } catch (error) {
      if (live.current) setApplyError(failureTextOrUnknown(error));
    } finally {
      if (live.current) setRunning(null);
    }
  };

  const goToTab = (tab: BackgroundTab) => {
    onClose();
    navigate(backgroundTabPath(tab));
  };

  const reading = running === 'preview' || running === 'parse' || running === 'upload';
  const phase = dialogPhase({
    plan,
    result,
    reading,
    readErrorStatus: readError ? (readError.status ?? 0) : null,
    resumesLoaded: resumesRead,
    resumesFailed: resumesView.state === 'failed',
    resumeCount,
  });

  const savePicker = useFilePicker('application/pdf,.pdf', saveAndRead, 'auto-populate-save-file');
  const previewPicker = useFilePicker('.pdf,.docx', (f) => parse(f, false), 'auto-populate-preview-file');
  const previewButton = (
    <button type="button" className="button" onClick={previewPicker.open}>
      Preview a file without saving
    </button>
  );

  let body: ReactNode;
  let footer: ReactNode = null;
  switch (phase) {
    case 'starting':
    case 'reading':
      body = <ReadingProgress />;
      break;
    case 'no-resume':
      body = (
        <div className="notice notice-sky ap-notice">
          <div>
            <p className="notice-title">No resume on file yet.</p>
            <p className="notice-text">Save a PDF and we’ll read your name, history, and skills straight out of it.</p>
          </div>
          <div className="ap-actions">
            <button type="button" className="button button-primary" onClick={savePicker.open}>
              Upload a resume
            </button>
            <button type="button" className="button" onClick={() => goToTab('resume')}>
              Go to Résumé &amp; Cover Letter
            </button>
            {previewButton}
          </div>
        </div>
      );
      break;
    case 'missing':
      body = (
        <div className="notice notice-clay ap-notice" role="alert">
          <div>
            <p className="notice-title">Your saved resume is missing</p>
            <p className="notice-text">The file is no longer on this machine — upload it again and we’ll carry on.</p>
          </div>
          <div className="ap-actions">
            <button type="button" className="button button-primary" onClick={savePicker.open}>
              Re-upload your resume
            </button>
            {previewButton}
          </div>
        </div>
      );
      break;
    case 'read-failure':
      body = (
        <div className="notice notice-clay ap-notice" role="alert">
          <div>
            <p className="notice-title">Couldn’t read your resume</p>
            <p className="notice-text">{readError?.message}</p>
          </div>
          <div className="ap-actions">
            <button type="button" className="button button-primary" onClick={savePicker.open}>
              Upload &amp; save a PDF
            </button>
            <button type="button" className="button" onClick={() => void preview(false)}>
              Try the saved resume again
            </button>
            {previewButton}
          </div>
        </div>
      );
      break;
    case 'list-failure':
      body = (
        <div className="ap-stack">
          <LoadFailed what="your saved résumés" error={resumes.error} onRetry={() => void resumes.refetch()} />
          <div className="ap-actions">{previewButton}</div>
        </div>
      );
      break;
    case 'review': {
      const p = plan!;
      const reextract = () => (previewFile ? parse(previewFile, true) : preview(true));
      const n = countToApply(p);
      const allRows = GROUPS.flatMap((g) => p[g] as Row[]);
      const everything = allSelected(allRows);
      const busy = running === 'apply';
      body = (
        <PlanReview
          plan={p}
          busy={busy}
          onChange={setPlan}
          onRetry={() => void reextract()}
          applyError={applyError}
        />
      );
      footer = (
        <>
          <span className="ap-count">
            {n} item{n === 1 ? '' : 's'} selected to apply
          </span>
          <div className="ap-actions">
            {allRows.some(isSelectable) && (
              <button type="button" className="button" disabled={busy} onClick={() => setPlan(selectRows(p, GROUPS, !everything))}>
                {everything ? 'Deselect all' : 'Select all'}
              </button>
            )}
            <button type="button" className="button" disabled={busy} onClick={previewPicker.open}>
              Use a different file
            </button>
            <button
              type="button"
              className="button"
              disabled={busy}
              title="Run the AI extraction again, ignoring the cached result"
              onClick={() => void reextract()}
            >
              Re-extract
            </button>
            <button type="button" className="button" disabled={busy} onClick={onClose}>
              Cancel
            </button>
            <button type="button" className="button button-primary" disabled={busy || n === 0} onClick={() => void apply()}>
              {busy ? 'Applying…' : 'Apply Selected'}
            </button>
          </div>
        </>
      );
      break;
    }
    case 'result':
      body = <ResultView result={result!} goToTab={goToTab} />;
      footer = (
        <div className="ap-actions">
          <button type="button" className="button button-primary" onClick={onClose}>
            Done
          </button>
        </div>
      );
      break;
  }

  return (
    <div className="ap-dialog">
      <header className="ap-header">
        <h2 id="auto-populate-title" className="ap-title">
          Auto-populate from Resume
        </h2>
        <button type="button" className="icon-button" aria-label="Close" onClick={onClose}>
          ×
        </button>
      </header>
      <div className="ap-body">{body}</div>
      {footer && <footer className="ap-footer">{footer}</footer>}
      {savePicker.input}
      {previewPicker.input}
    </div>
  );
}

/** Shown while a read runs; it ends (and the bar would jump to 100) when the read does. */
function ReadingProgress() {
  const [startedAt] = useState(() => Date.now());
  const [elapsed, setElapsed] = useState(0);
  useEffect(() => {
    const t = setInterval(() => setElapsed(Date.now() - startedAt), 250);
    return () => clearInterval(t);
  }, [startedAt]);
  const percent = readingPercent(elapsed);
  return (
    <div className="ap-reading" role="status">
      <p>{readingMessage(elapsed)}</p>
      <div
        className="ap-bar"
        role="progressbar"
        aria-label="Reading progress"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(percent)}
      >
        <div className="ap-bar-fill" style={{ width: `${percent}%` }} />
      </div>
      <p className="ap-elapsed">{elapsedText(elapsed)}</p>
    </div>
  );
}

function PlanReview({
  plan,
  busy,
  onChange,
  onRetry,
  applyError,
}: {
  plan: Plan;
  busy: boolean;
  onChange: (plan: Plan) => void;
  onRetry: () => void;
  applyError: string | null;
}) {
  const rateLimits = plan.warnings.filter(isRateLimitWarning);
  const others = plan.warnings.filter((w) => !isRateLimitWarning(w));
  const groups = GROUPS.filter((g) => plan[g].length > 0);
  const setRow = (group: Group, index: number, change: (row: Row) => Row) => onChange(updateRow(plan, group, index, change));
  return (
    <div className="ap-review">
      {applyError && (
        <p className="field-error" role="alert">
          {applyError}
        </p>
      )}
      {rateLimits.map((w) => (
        <div key={w} className="notice notice-amber">
          <p className="notice-text">{w}</p>
          <button type="button" className="button" disabled={busy} onClick={onRetry}>
            Try again
          </button>
        </div>
      ))}
      {others.length > 0 && (
        <ul className="ap-warnings">
          {others.map((w) => (
            <li key={w}>{w}</li>
          ))}
        </ul>
      )}
      {groups.length === 0 && <p className="empty-state">Nothing new to populate from this resume.</p>}
      {groups.map((g) => (
        <PlanGroup
          key={g}
          group={g}
          rows={plan[g]}
          disabled={busy}
          onSelectAll={(selected) => onChange(selectRows(plan, [g], selected))}
          onRow={(i, change) => setRow(g, i, change)}
        />
      ))}
    </div>
  );
}

function ResultView({ result, goToTab }: { result: ApplyResult; goToTab: (tab: BackgroundTab) => void }) {
  const seeded = seededText(result);
  return (
    <div className="ap-result">
      <h3 className="card-title">Applied to your profile</h3>
      <p>
        {addedText(result)}
        {seeded && (
          <>
            {seeded.before}
            <button type="button" className="link-button" onClick={() => goToTab('answers')}>
              Answers tab
            </button>
            {seeded.after}
          </>
        )}
      </p>
      {result.profile_missing.length > 0 ? (
        <>
          <p>Profile {result.profile_percent}% complete — still to add:</p>
          <div className="ap-chips">
            {result.profile_missing.map((label) => {
              const tab = missingLabelTab(label);
              return tab ? (
                <button key={label} type="button" className="ap-chip ap-chip-link" onClick={() => goToTab(tab)}>
                  {label} →
                </button>
              ) : (
                <span key={label} className="ap-chip">
                  {label}
                </span>
              );
            })}
          </div>
        </>
      ) : (
        result.profile_percent >= 100 && <p>Your profile is 100% complete — you're ready to apply.</p>
      )}
    </div>
  );
}

