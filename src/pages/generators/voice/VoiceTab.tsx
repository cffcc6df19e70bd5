// The writing voice: the cover-letter tone and the writing samples.
import { useEffect, useId, useMemo, useState } from 'react';
import { Loading, QueryFailed, ReadBlock, readMark, unreadReason, viewOf } from '../../../shared/components/ReadState';
import { useDraft } from '../../../shared/components/draft';
import { addToast } from '../../../shared/toasts/store';
import { failureMessage } from '../common/format';
import { samplesQuery, useSamples, useTone, useVoiceActions } from './api';
import { useQueryClient } from '@tanstack/react-query';
import { readFresh } from '../../../shared/query/fresh';
import {
  canAddSample,
  countWords,
  counterTone,
  MAX_SAMPLES,
  MAX_TOTAL_WORDS,
  MAX_WORDS,
  previewBlocker,
  sampleFields,
  sampleHint,
  samplePlaceholder,
  samplesNormal,
  samplesToSend,
  sampleTexts,
  TONE_PRESETS,
  toneSavedMessage,
  totalWords,
  validateSamples,
} from './logic';

const EMPTY_FIELDS = sampleFields([]);

/** `shown`: the tab is the one in view; leaving it drops the preview. */
export function VoiceTab({ shown = true }: { shown?: boolean }) {
  return (
    <section className="gen-tool" aria-labelledby="voice-title">
      <header className="gen-header">
        <div>
          <h1 id="voice-title" className="gen-title">AI Voice</h1>
          <p className="gen-subtitle">
            Feed the model 3–5 things you've written. Cover letters start to sound like you, not the model.
          </p>
        </div>
      </header>
      <ToneCard />
      <SamplesCard shown={shown} />
    </section>
  );
}

function ToneCard() {
  const tone = useTone();
  const { saveTone } = useVoiceActions();
  // No preset is the active one until the stored tone is read.
  const current = tone.data;

  const choose = (value: string) =>
    saveTone.mutate(value, {
      onSuccess: (now) => addToast('success', toneSavedMessage(now)),
      onError: () => addToast('error', 'Could not save tone preset — try again.'),
    });

  return (
    <section className="gen-card" aria-labelledby="tone-title">
      <h2 id="tone-title" className="gen-card__title">Cover-letter tone</h2>
      <p className="gen-muted">
        The tone applies to AI-generated cover letters. "Default" is the natural, conversational professional
        voice; the other presets layer over your voice samples.
      </p>
      <QueryFailed what="your cover-letter tone" query={tone} />
      {tone.isPending && <Loading what="your cover-letter tone" />}
      <div className="gen-presets" role="radiogroup" aria-label="Cover letter tone preset">
        {TONE_PRESETS.map((p) => {
          const active = p.value === current;
          return (
            <label key={p.value} className={`gen-preset${active ? ' gen-preset--on' : ''}`}>
              <input
                type="radio"
                name="cover-letter-tone"
                value={p.value}
                checked={active}
                disabled={saveTone.isPending || current === undefined}
                onChange={() => choose(p.value)}
              />
              <span className="gen-preset__text">
                <span className="gen-preset__label">
                  {p.label}
                  {active && <span className="gen-badge gen-badge--sage">Active</span>}
                </span>
                <span className="gen-preset__description">{p.description}</span>
              </span>
            </label>
          );
        })}
      </div>
    </section>
  );
}

function SamplesCard({ shown }: { shown: boolean }) {
  const id = useId();
  const samples = useSamples();
  const { saveSamples, preview } = useVoiceActions();
  const stored = useMemo(() => (samples.data ? sampleFields(samples.data) : undefined), [samples.data]);
  const client = useQueryClient();
  const [rereading, setRereading] = useState(false);
  const saving = saveSamples.isPending || rereading;
  // The samples are written as a whole: a save reads them again and sends the user's changes over them.
  const draft = useDraft(stored, EMPTY_FIELDS, {
    normal: samplesNormal,
    saving,
    reread: async () => sampleFields(await readFresh(client, samplesQuery)),
  });
  const fields = sampleTexts(draft.values);
  const [previewText, setPreviewText] = useState<string | null>(null);
  // The preview is kept until the tab is left.
  useEffect(() => {
    if (!shown) setPreviewText(null);
  }, [shown]);

  const messages = validateSamples(fields);
  const total = totalWords(fields);

  // Samples are saved as a whole: without the stored ones, a save would replace them unseen.
  const unread = unreadReason([{ what: 'your samples', read: samples }]);
  const waits = { title: unread ?? undefined, ...readMark(viewOf(samples)) };
  const edited = samples.data !== undefined && draft.dirty;
  const onSave = async () => {
    let sent: typeof draft.values;
    setRereading(true);
    try {
      sent = (await draft.fresh()).values;
    } catch (error) {
      return addToast('error', failureMessage('Save failed', error, 'unknown error'));
    } finally {
      setRereading(false);
    }
    const texts = samplesToSend(sampleTexts(sent));
    saveSamples.mutate(texts, { onSuccess: (saved) => draft.markSaved(sent, sampleFields(saved ?? texts)) });
  };

  const onPreview = () => {
    const blocker = previewBlocker(fields);
    if (blocker) {
      addToast('error', blocker);
      return;
    }
    preview.mutate(samplesToSend(fields), {
      onSuccess: (letter) => {
        setPreviewText(letter);
        addToast('success', 'Preview generated.');
      },
      onError: (err) => addToast('error', failureMessage('Preview failed', err, 'unknown error')),
    });
  };

  return (
    <>
      <section className="gen-card" aria-labelledby="samples-title">
        <h2 id="samples-title" className="gen-card__title">Writing samples</h2>
        <aside className="gen-note">
          <strong>How this works</strong>
          <p>
            Paste cover-letter excerpts, blog posts, About-me pages, or any prose you've written. Aim for 100–250
            words per sample. Full paragraphs work best — skip resume bullets and one-liners. Samples stay on this
            device and only travel embedded inside cover-letter prompts.
          </p>
        </aside>
        <ReadBlock
          read={samples}
          what="your samples"
          failedNote="Saving is off until they load, so nothing stored is overwritten."
        >
          {() => (
            <>
              {fields.map((text, i) => {
                const words = countWords(text);
                return (
                  <div className="gen-field" key={i}>
                    <div className="gen-label-row">
                      <label className="gen-label" htmlFor={`${id}-s${i}`}>
                        Sample {i + 1} <span className="gen-hint">{sampleHint(i)}</span>
                      </label>
                      <span className={`gen-counter gen-counter--${counterTone(words)}`}>
                        {words} / {MAX_WORDS} words
                      </span>
                    </div>
                    <textarea
                      id={`${id}-s${i}`}
                      className="gen-input gen-textarea"
                      rows={6}
                      placeholder={samplePlaceholder(i)}
                      value={text}
                      disabled={saving}
                      onChange={(e) => draft.update({ [String(i)]: e.target.value })}
                    />
                  </div>
                );
              })}
              {canAddSample(fields) && (
                <button type="button" className="button button-ghost gen-start" disabled={saving} onClick={() => draft.update({ [String(fields.length)]: '' })}>
                  Add another sample ({fields.length}/{MAX_SAMPLES})
                </button>
              )}
              <p className="gen-footer">
                Total: {total} / {MAX_TOTAL_WORDS} words across all samples
                {messages[0] && <span className="gen-footer__error"> {messages[0]}</span>}
              </p>
            </>
          )}
        </ReadBlock>
        <div className="gen-actions">
          {edited && <span className="unsaved-marker">Unsaved changes</span>}
          <button
            type="button"
            className="button button-primary"
            disabled={unread !== null || messages.length > 0 || saving}
            {...waits}
            onClick={() => void onSave()}
          >
            {saving ? 'Saving…' : 'Save samples'}
          </button>
          <button
            type="button"
            className="button"
            disabled={unread !== null || preview.isPending}
            {...waits}
            onClick={onPreview}
          >
            {preview.isPending ? 'Generating…' : 'Test the voice'}
          </button>
        </div>
      </section>
      {previewText !== null && (
        <section className="gen-card" aria-labelledby="preview-title">
          <h2 id="preview-title" className="gen-card__title">Preview — Senior Frontend Engineer at Acme</h2>
          <p className="gen-pre">{previewText}</p>
          <p className="gen-muted">
            This is a one-off draft for a fake job posting. Real cover letters are generated using the actual job
            description on each apply.
          </p>
        </section>
      )}
    </>
  );
}
