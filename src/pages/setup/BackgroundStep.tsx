import { useQuery, useQueryClient } from '@tanstack/react-query';
import { Link } from 'react-router-dom';
import { useFilePicker } from '../../shared/components/useFilePicker';
import { useAutoPopulate } from '../../shared/components/autopopulate/useAutoPopulate';
import { backgroundTabPath, type CompletenessReport } from '../../shared/domain/profile';
import { acceptResume, currentResume, refreshResumes, resumesQueryOptions, resumeUploadToasts, uploadResume } from '../../shared/domain/resumes';
import { useMutation } from '../../shared/query/mutation';
import { dataOf, hasData, KeptNote, LoadFailed, Loading, viewOf, type Read } from '../../shared/components/ReadState';
import { needRows } from './logic';
import { Placeholders } from './Placeholders';

export function BackgroundStep({ completeness }: { completeness: Read<CompletenessReport | null> }) {
  const reportView = viewOf(completeness);
  const report = dataOf(reportView) ?? null;
  const client = useQueryClient();
  const resumes = useQuery(resumesQueryOptions);
  const resumesView = viewOf(resumes);
  const current = hasData(resumesView) ? currentResume(resumesView.data) : null;
  const autoPopulate = useAutoPopulate();
  const upload = useMutation({
    mutationFn: (file: File) => uploadResume(file),
    onSuccess: () => void refreshResumes(client),
  });
  const pick = useFilePicker(
    'application/pdf,.pdf',
    (file) => {
      if (!acceptResume(file)) return;
      upload.mutate(file, resumeUploadToasts(file.name));
    },
    'setup-resume-file',
  );
  const rows = report ? needRows(report) : [];

  return (
    <div className="setup-step-body">
      <section className="card setup-section" aria-labelledby="setup-resume-title">
        <h3 className="card-title" id="setup-resume-title">
          Résumé
        </h3>
        {resumesView.state === 'kept' && <KeptNote what="your saved résumés" view={resumesView} />}
        {resumesView.state === 'loading' ? (
          <Loading what="your résumé" className="card-subtitle">
            Checking…
          </Loading>
        ) : resumesView.state === 'failed' ? (
          <LoadFailed what="your saved résumés" error={resumesView.error} onRetry={resumesView.retry} />
        ) : current ? (
          <p className="card-subtitle">{current.name || 'Your résumé'} is on file.</p>
        ) : (
          <div className="setup-resume-empty">
            <p className="card-subtitle">A PDF. The bot submits it as-is, so make it the one you want seen.</p>
            <button type="button" className="button button-primary" disabled={upload.isPending} onClick={pick.open}>
              {upload.isPending ? 'Uploading…' : 'Upload résumé'}
            </button>
            {pick.input}
          </div>
        )}
        <div className="setup-autopopulate">
          <button type="button" className="button" onClick={autoPopulate.open}>
            Auto-populate from résumé
          </button>
          <p className="field-help">
            Auto-populate reads the résumé and fills your profile, work history, skills and education — you review every line
            before it lands.
          </p>
        </div>
        {autoPopulate.dialog}
      </section>

      <section className="card setup-section" aria-labelledby="setup-needs-title">
        <div className="card-row">
          <h3 className="card-title" id="setup-needs-title">
            What the bot needs
          </h3>
          {report && <span className="badge badge-muted">{report.percent}% complete</span>}
        </div>
        {reportView.state === 'kept' && <KeptNote what="your profile status" view={reportView} />}
        {reportView.state === 'failed' ? (
          <LoadFailed
            what="your profile status"
            title="Couldn't load your profile status. The Background page still works — this list fills in once the service answers."
            error={reportView.error}
            onRetry={reportView.retry}
          />
        ) : reportView.state === 'loading' ? (
          <Placeholders />
        ) : !report ? (
          <p className="card-subtitle">
            Couldn't load your profile status. The Background page still works — this list fills in once the service answers.
          </p>
        ) : rows.length === 0 ? (
          <p className="card-subtitle">Nothing required here.</p>
        ) : (
          <ul className="setup-needs">
            {rows.map((r) => (
              <li key={r.key} className={`setup-need${r.done ? ' setup-need--done' : ''}`}>
                <span>{r.label}</span>
                {r.done ? (
                  <span className="badge badge-sage">Done</span>
                ) : (
                  <Link className="button button-small" to={backgroundTabPath(r.tab)} aria-label={`Fix ${r.label}`}>
                    Fix
                  </Link>
                )}
              </li>
            ))}
          </ul>
        )}
        {report && (
          <p className="field-help setup-needs-foot">
            {report.ready
              ? 'All set — the bot has what it needs.'
              : "Fix lands you on the right tab of Your background. Come back here when it's done."}
          </p>
        )}
      </section>
    </div>
  );
}
