// Résumé versions, the default one, the base cover letter and auto-populate.
import { useState, type DragEvent } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useMutation } from '../../../shared/query/mutation';
import { apiClient } from '../../../shared/api/client';
import { failureText } from '../../../shared/api/errorText';
import { useFilePicker } from '../../../shared/components/useFilePicker';
import { saveBlob } from '../../../shared/components/fileSave';
import { confirmAction } from '../../../shared/confirm/store';
import {
  acceptResume,
  currentResume,
  fileNameOf,
  refreshResumes,
  resumeUploadToasts,
  resumesQueryOptions,
  uploadResume,
  type ResumeVersion,
} from '../../../shared/domain/resumes';
import { addToast } from '../../../shared/toasts/store';
import { PageHeader } from '../../../shared/components/PageParts';
import { dataOf, KeptFacts, Loading, QueryFailed, readFailed, ReadInline, viewOf } from '../../../shared/components/ReadState';
import { useAutoPopulate } from '../../../shared/components/autopopulate/useAutoPopulate';
import { CoverLetterCard } from './CoverLetterCard';
import { NameVersionDialog } from './NameVersionDialog';
import { uploadedText, versionCountText } from './resumeLogic';

const NO_VERSIONS: never[] = [];

export default function ResumeTab() {
  const client = useQueryClient();
  const versions = useQuery(resumesQueryOptions);
  const versionsView = viewOf(versions);
  // No versions from a list not read: the card below shows its loading or failure instead.
  const list = dataOf(versionsView) ?? NO_VERSIONS;
  const versionsFailed = readFailed(versions);
  const current = currentResume(list);
  const autoPopulate = useAutoPopulate();
  const [pendingFile, setPendingFile] = useState<File | null>(null);
  const [dragging, setDragging] = useState(false);

  const refresh = () => void refreshResumes(client);
  const upload = useMutation({
    mutationFn: ({ file, name }: { file: File; name?: string }) => uploadResume(file, name),
    onSuccess: refresh,
  });
  const action = useMutation({
    mutationFn: (run: () => Promise<unknown>) => run(),
  });
  const busy = upload.isPending || action.isPending;

  const uploadPicked = (file: File) => {
    if (!acceptResume(file)) return;
    upload.mutate({ file }, resumeUploadToasts(file.name));
  };

  const pick = useFilePicker('application/pdf,.pdf', uploadPicked, 'resume-file');
  const addPick = useFilePicker('application/pdf,.pdf', (file) => acceptResume(file) && setPendingFile(file), 'resume-version-file');

  const addVersion = (file: File, name: string) => {
    setPendingFile(null);
    upload.mutate(
      { file, name },
      {
        ...resumeUploadToasts(file.name),
        onSuccess: () => addToast('success', `Added "${name || file.name}"`),
      },
    );
  };

  const setDefault = (v: ResumeVersion) =>
    action.mutate(() => apiClient.post(`/api/resumes/${v.id}/set-default`), {
      onSuccess: () => {
        addToast('success', `"${v.name}" is now your default`);
        refresh();
      },
      onError: (e) => addToast('error', `Failed: ${failureText(e) || 'unknown error'}`),
    });

  const remove = async (v: ResumeVersion) => {
    const ok = await confirmAction({
      title: 'Remove this résumé?',
      message: `"${v.name}" will be removed from your saved versions.`,
      confirmLabel: 'Remove',
      isDangerous: true,
    });
    if (!ok) return;
    action.mutate(() => apiClient.delete(`/api/resumes/${v.id}`), {
      onSuccess: () => {
        addToast('success', `Removed "${v.name}"`);
        refresh();
      },
      onError: (e) => addToast('error', `Failed: ${failureText(e) || 'unknown error'}`),
    });
  };

  const download = (v: ResumeVersion) =>
    action.mutate(() => apiClient.get<Blob>(`/api/resumes/${v.id}/download`, { responseType: 'blob' }), {
      onSuccess: (blob) => {
        saveBlob(blob as Blob, 'resume.pdf');
        addToast('success', `Downloaded "${v.name}"`);
      },
      onError: (e) => addToast('error', `Download failed: ${failureText(e) || 'unknown error'}`),
    });

  const onDrop = (e: DragEvent<HTMLDivElement>) => {
    e.preventDefault();
    setDragging(false);
    const file = e.dataTransfer.files[0];
    if (file && !busy) uploadPicked(file);
  };
  return (
    <div className="page resume-tab">
      <PageHeader title="Your résumé" subtitle="The bot reads from this every time it applies. Keep it sharp.">
        {versions.data && <span className="badge badge-muted">{versionCountText(list.length)}</span>}
        {current && (
          <button type="button" className="button" onClick={autoPopulate.open}>
            Auto-populate from résumé
          </button>
        )}
      </PageHeader>
      <KeptFacts facts={[{ what: 'your saved résumés', read: versions }]} />

      <section className="card" aria-labelledby="resume-current-title">
        <h2 id="resume-current-title" className="card-title">
          Currently active
        </h2>
        {versionsFailed ? (
          <QueryFailed what="your saved résumés" query={versions} />
        ) : !versions.data ? (
          <Loading what="your saved résumés" />
        ) : current ? (
          <div className="card-row resume-current">
            <div>
              <p className="resume-name">{current.name}</p>
              <p className="field-help">
                {fileNameOf(current.pdfPath)}
                {uploadedText(current.createdAt)}
              </p>
            </div>
            <button type="button" className="button" aria-label="Download résumé" disabled={busy} onClick={() => download(current)}>
              Download
            </button>
          </div>
        ) : (
          <p className="field-help">No résumé selected yet. Drop a PDF below to get started.</p>
        )}
      </section>

      <section className="card" aria-labelledby="resume-upload-title">
        <h2 id="resume-upload-title" className="card-title">
          Replace or upload
        </h2>
        <div
          className={dragging ? 'drop-zone dragging' : 'drop-zone'}
          role="group"
          aria-labelledby="resume-drop-title"
          tabIndex={0}
          // A click anywhere in the zone, or Enter or Space on it, picks a file; the button opens the picker itself.
          onClick={(e) => !busy && !(e.target as Element).closest('button') && pick.open()}
          onKeyDown={(e) => {
            if (e.target !== e.currentTarget || (e.key !== 'Enter' && e.key !== ' ')) return;
            e.preventDefault();
            if (!busy) pick.open();
          }}
          onDragOver={(e) => {
            e.preventDefault();
            setDragging(true);
          }}
          onDragLeave={() => setDragging(false)}
          onDrop={onDrop}
        >
          <p id="resume-drop-title" className="drop-title">Drop a résumé here</p>
          <p className="field-help">PDF only — max 10 MB</p>
          <button type="button" className="button button-primary" disabled={busy} onClick={() => pick.open()}>
            {upload.isPending ? 'Uploading…' : 'Choose file'}
          </button>
        </div>
        {pick.input}
      </section>

      <section className="card" aria-labelledby="resume-versions-title">
        <div className="card-row">
          <div>
            <h2 id="resume-versions-title" className="card-title">
              Saved versions
            </h2>
            <p className="card-subtitle">Keep distinct résumés on hand — pick the one the bot uses by default.</p>
          </div>
          <button type="button" className="button" disabled={busy} onClick={() => addPick.open()}>
            Add new version
          </button>
          {addPick.input}
        </div>
        {!versions.data ? (
          // The list's own card says it waits or failed; the card above holds the notice.
          <p className="field-help">
            <ReadInline quiet read={versionsView} what="your saved résumés">
              {() => null}
            </ReadInline>
          </p>
        ) : list.length === 0 ? (
          <p className="field-help">No saved versions yet — uploads above will appear here.</p>
        ) : (
          <ul className="version-list">
            {list.map((v) => (
              <li key={v.id} className="version-row">
                <div className="version-main">
                  <p className="resume-name">{v.name}</p>
                  <p className="field-help">
                    {fileNameOf(v.pdfPath)}
                    {uploadedText(v.createdAt)}
                  </p>
                </div>
                {v.isDefault ? (
                  <span className="badge badge-sage">Default</span>
                ) : (
                  <button type="button" className="button button-small" aria-label={`Set ${v.name} as default`} disabled={busy} onClick={() => setDefault(v)}>
                    Set default
                  </button>
                )}
                <button type="button" className="button button-small" aria-label={`Delete ${v.name}`} disabled={busy} onClick={() => void remove(v)}>
                  Delete
                </button>
              </li>
            ))}
          </ul>
        )}
      </section>

      <CoverLetterCard />

      <section className="card" aria-labelledby="resume-tips-title">
        <h2 id="resume-tips-title" className="card-title">
          What works
        </h2>
        <ul className="tips">
          <li>Keep it to one or two pages; application forms rarely read further.</li>
          <li>Lead each role with results and numbers, not duties.</li>
          <li>Use plain section headings (Experience, Education, Skills) so parsers find them.</li>
          <li>Save a distinct version for each kind of role you apply to.</li>
        </ul>
      </section>

      {pendingFile && <NameVersionDialog file={pendingFile} onCancel={() => setPendingFile(null)} onAdd={(name) => addVersion(pendingFile, name)} />}
      {autoPopulate.dialog}
    </div>
  );
}
