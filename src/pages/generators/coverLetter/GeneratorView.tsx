import { useId } from 'react';
import { pasteText } from '../../../shared/components/fileSave';
import { EmptyState } from '../../../shared/components/EmptyState';
import { useCopy } from '../common/useCopy';
import { canGenerate, EMPTY_INPUTS, type LetterInputs } from './logic';

interface Props {
  inputs: LetterInputs;
  onInputs: (inputs: LetterInputs) => void;
  running: boolean;
  onGenerate: () => void;
  letter: string;
  onLetter: (letter: string) => void;
  onPrint: () => void;
}

export function GeneratorView({ inputs, onInputs, running, onGenerate, letter, onLetter, onPrint }: Props) {
  const id = useId();
  const copy = useCopy('Cover letter copied');
  const set = (field: keyof LetterInputs) => (e: { target: { value: string } }) =>
    onInputs({ ...inputs, [field]: e.target.value });

  const onPaste = async () => {
    const text = await pasteText();
    if (text !== null) onInputs({ ...inputs, jobDescription: text });
  };

  return (
    <div className="gen-columns">
      <div className="gen-card gen-form">
        <label className="gen-field">
          <span className="gen-label">Company Name</span>
          <input className="gen-input" value={inputs.companyName} onChange={set('companyName')} disabled={running} />
        </label>
        <label className="gen-field">
          <span className="gen-label">Job Title</span>
          <input className="gen-input" value={inputs.jobTitle} onChange={set('jobTitle')} disabled={running} />
        </label>
        <div className="gen-field">
          <div className="gen-label-row">
            <label className="gen-label" htmlFor={`${id}-jd`}>Job Description</label>
            <button type="button" className="button button-ghost gen-small" onClick={onPaste} disabled={running}>
              Paste from clipboard
            </button>
          </div>
          <textarea
            id={`${id}-jd`}
            className="gen-input gen-textarea"
            rows={6}
            placeholder="Paste the job description or key requirements here..."
            value={inputs.jobDescription}
            onChange={set('jobDescription')}
            disabled={running}
          />
        </div>
        <div className="gen-actions">
          <button type="button" className="button button-primary" onClick={onGenerate} disabled={!canGenerate(inputs, running)}>
            {running ? 'Generating…' : 'Generate cover letter'}
          </button>
          <button
            type="button"
            className="button"
            disabled={running}
            onClick={() => {
              onInputs(EMPTY_INPUTS);
              onLetter('');
            }}
          >
            Clear
          </button>
        </div>
      </div>
      <div className="gen-card gen-result">
        {letter ? (
          <>
            <label className="gen-label" htmlFor={`${id}-letter`}>Generated cover letter</label>
            <textarea
              id={`${id}-letter`}
              className="gen-input gen-textarea gen-letter"
              rows={10}
              value={letter}
              onChange={(e) => onLetter(e.target.value)}
            />
            <div className="gen-actions">
              <button type="button" className="button" onClick={() => void copy(letter)}>
                Copy to clipboard
              </button>
              <button type="button" className="button" onClick={onPrint}>
                Save as PDF
              </button>
            </div>
          </>
        ) : (
          <EmptyState kind="panel" title="The page is blank." text="Paste a job description to begin." />
        )}
      </div>
    </div>
  );
}
