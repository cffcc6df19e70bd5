import { useEffect, useId, useRef, useState } from 'react';
import { hasText } from '../common/format';
import { useCopy } from '../common/useCopy';
import type { AnalysisView } from './logic';

/** How long "Copy" rests after a copy. */
export const COPY_REST_MS = 800;

interface Props {
  emailText: string;
  onEmailText: (text: string) => void;
  reply: string;
  onReply: (text: string) => void;
  analysis: AnalysisView | null;
  generating: boolean;
  analyzing: boolean;
  onGenerate: () => void;
  onAnalyze: () => void;
  onClear: () => void;
}

export function ReplyGeneratorView(p: Props) {
  const id = useId();
  const copy = useCopy('Response copied');
  const [resting, setResting] = useState(false);
  const rest = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(rest.current), []);
  const filled = hasText(p.emailText);
  const busy = p.generating || p.analyzing;

  const onCopy = async () => {
    if (!(await copy(p.reply))) return;
    setResting(true);
    clearTimeout(rest.current);
    rest.current = setTimeout(() => setResting(false), COPY_REST_MS);
  };

  return (
    <div className="gen-columns">
      <div className="gen-card gen-form">
        <label className="gen-label" htmlFor={`${id}-email`}>Email Received</label>
        <textarea
          id={`${id}-email`}
          className="gen-input gen-textarea"
          rows={6}
          placeholder="Paste the email you received here..."
          value={p.emailText}
          onChange={(e) => p.onEmailText(e.target.value)}
        />
        <div className="gen-actions">
          <button type="button" className="button button-primary" onClick={p.onGenerate} disabled={!filled || busy}>
            {p.generating ? 'Generating...' : 'Generate Response'}
          </button>
          <button type="button" className="button" onClick={p.onAnalyze} disabled={!filled || busy}>
            {p.analyzing ? 'Analyzing…' : 'Analyze first'}
          </button>
          <button type="button" className="button button-ghost" onClick={p.onClear} disabled={busy}>
            Clear
          </button>
        </div>
        {p.analysis && <AnalysisPanel analysis={p.analysis} />}
      </div>
      {p.reply !== '' && (
        <div className="gen-card gen-result">
          <label className="gen-label" htmlFor={`${id}-reply`}>Generated Response</label>
          <textarea
            id={`${id}-reply`}
            className="gen-input gen-textarea gen-letter"
            rows={10}
            value={p.reply}
            onChange={(e) => p.onReply(e.target.value)}
          />
          <div className="gen-actions">
            <button type="button" className="button" onClick={() => void onCopy()} disabled={resting}>
              Copy
            </button>
          </div>
        </div>
      )}
    </div>
  );
}

function AnalysisPanel({ analysis }: { analysis: AnalysisView }) {
  return (
    <section className="gen-analysis" aria-label="Email analysis">
      <div className="gen-analysis__chips">
        {analysis.type && <span className="gen-chip">{analysis.type}</span>}
        {analysis.urgency && (
          <span className={`gen-chip gen-chip--${analysis.urgency.tone}`}>{analysis.urgency.label}</span>
        )}
        {analysis.tone && <span className="gen-chip">{analysis.tone}</span>}
      </div>
      {analysis.questions.length > 0 && (
        <>
          <h3 className="gen-analysis__heading">Questions detected</h3>
          <ul className="gen-analysis__questions">
            {analysis.questions.map((q, i) => (
              <li key={i}>{q}</li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
}
