// The base cover letter: its text and an optional PDF.
import { useMemo } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useMutation } from '../../../shared/query/mutation';
import { apiClient } from '../../../shared/api/client';
import { failureTextOrUnknown } from '../../../shared/api/errorText';
import { useFilePicker } from '../../../shared/components/useFilePicker';
import { profileKeys } from '../../../shared/domain/profile';
import { uploadFile } from '../../../shared/domain/resumes';
import { addToast } from '../../../shared/toasts/store';
import { KeptFacts, Loading, readFailed, readMark, unreadReason, viewOf } from '../../../shared/components/ReadState';
import { refreshAfterSave } from '../calls';
import { useDraft } from '../../../shared/components/draft';
import { LoadFailure } from '../ui';
import { readCoverLetter } from './resumeLogic';

export function CoverLetterCard() {
  const client = useQueryClient();
  const letter = useQuery({
    queryKey: profileKeys.coverLetter,
    queryFn: async ({ signal }) => readCoverLetter(await apiClient.get('/api/user-profile/cover-letter', { signal })),
  });
  const stored = useMemo(() => (letter.data ? { text: letter.data.text } : undefined), [letter.data]);
  const draft = useDraft(stored, { text: '' });

  const saveText = useMutation({
    mutationFn: (text: string) => apiClient.post('/api/user-profile/cover-letter/text', { text }),
    onSuccess: (_a, text) => {
      addToast('success', 'Cover letter saved');
      draft.markSaved({ text });
      void refreshAfterSave(client, profileKeys.coverLetter);
    },
    onError: (e) => addToast('error', `Could not save: ${failureTextOrUnknown(e)}`),
  });
  const upload = useMutation({
    mutationFn: (file: File) => uploadFile('/api/user-profile/cover-letter/upload', file),
    onSuccess: () => {
      addToast('success', 'Cover letter uploaded');
      void refreshAfterSave(client, profileKeys.coverLetter);
    },
    onError: (e) => addToast('error', `Upload failed: ${failureTextOrUnknown(e)}`),
  });

  const pick = useFilePicker('.pdf,application/pdf', (file) => upload.mutate(file), 'cover-letter-file');

  const loadFailed = readFailed(letter);
  // Saving over a letter not read would replace it unseen: text and PDF wait for it.
  const unread = unreadReason([{ what: 'your cover letter', read: letter }]);

  return (
    <section className="card" aria-labelledby="cover-letter-title">
      <div className="card-row">
        <h2 id="cover-letter-title" className="card-title">
          Cover letter
        </h2>
        {draft.dirty && <span className="unsaved-marker">Unsaved changes</span>}
      </div>
      {loadFailed && <LoadFailure what="your cover letter" error={letter.error} onRetry={() => void letter.refetch()} />}
      <KeptFacts facts={[{ what: 'your cover letter', read: letter }]} />
      {letter.isPending && <Loading what="your cover letter" />}
      {/* The text waits for the stored letter: an empty field would read as no letter. */}
      {stored && (
        <>
          <label className="visually-hidden" htmlFor="cover-letter-text">
            Cover letter text
          </label>
          <textarea
            id="cover-letter-text"
            className="textarea"
            rows={8}
            placeholder="Dear Hiring Manager, …"
            value={draft.values.text}
            onChange={(e) => draft.update({ text: e.target.value })}
          />
        </>
      )}
      <div className="card-row cover-letter-actions">
        {/* An upload replaces the stored PDF: it waits for the letter too. */}
        <button
          type="button"
          className="button"
          disabled={upload.isPending || unread !== null}
          title={unread ?? undefined}
          {...readMark(viewOf(letter))}
          onClick={() => pick.open()}
        >
          {upload.isPending ? 'Uploading…' : letter.data?.hasPdf ? 'Replace PDF' : 'Upload PDF'}
        </button>
        {pick.input}
        <button
          type="button"
          className="button button-primary"
          disabled={!draft.dirty || saveText.isPending || unread !== null}
          title={unread ?? undefined}
          {...readMark(viewOf(letter))}
          onClick={() => saveText.mutate(draft.values.text)}
        >
          {saveText.isPending ? 'Saving…' : 'Save cover letter'}
        </button>
      </div>
    </section>
  );
}
