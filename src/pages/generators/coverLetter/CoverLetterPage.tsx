// The cover-letter tool: generator, history and the opened entry.
import { useState } from 'react';
import { addToast } from '../../../shared/toasts/store';
import { failureMessage } from '../common/format';
import { ViewSwitch } from '../common/ViewSwitch';
import { GeneratorView } from './GeneratorView';
import { HistoryView } from './HistoryView';
import { useGenerateLetter } from './api';
import { EMPTY_INPUTS, generatedMessage, type LetterInputs } from './logic';
import { PrintView } from './PrintView';
import type { PrintLetter } from './printView';
import '../generators.css';

type View = 'generator' | 'history';
const VIEWS = [
  { id: 'generator', label: 'Generator' },
  { id: 'history', label: 'History' },
] as const;

export default function CoverLetterPage() {
  const [view, setView] = useState<View>('generator');
  const [inputs, setInputs] = useState<LetterInputs>(EMPTY_INPUTS);
  const [letter, setLetter] = useState('');
  const [openId, setOpenId] = useState<string | number | null>(null);
  const [printing, setPrinting] = useState<PrintLetter | null>(null);
  const generate = useGenerateLetter({
    onSuccess: (result) => {
      setLetter(result.coverLetter);
      addToast('success', generatedMessage(result));
    },
    onError: (err) => addToast('error', failureMessage('Failed to generate', err)),
  });

  return (
    <section className="gen-tool" aria-labelledby="cover-letter-title">
      <header className="gen-header">
        <div>
          <h1 id="cover-letter-title" className="gen-title">Cover letters</h1>
          <p className="gen-subtitle">Draft, reuse, and make small tweaks per application.</p>
        </div>
      </header>
      <ViewSwitch label="Cover letter view" views={VIEWS} value={view} onChange={setView} />
      {view === 'generator' ? (
        <GeneratorView
          inputs={inputs}
          onInputs={setInputs}
          running={generate.isPending}
          onGenerate={() => generate.mutate(inputs)}
          letter={letter}
          onLetter={setLetter}
          onPrint={() => setPrinting({ company: inputs.companyName, title: inputs.jobTitle, text: letter })}
        />
      ) : (
        <HistoryView openId={openId} onOpen={setOpenId} onPrint={setPrinting} />
      )}
      <PrintView letter={printing} onClose={() => setPrinting(null)} />
    </section>
  );
}
