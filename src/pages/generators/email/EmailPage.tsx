// The recruiter e-mail reply tool: generator, history and reply rules.
import { useState } from 'react';
import { addToast } from '../../../shared/toasts/store';
import { ReadBlock } from '../../../shared/components/ReadState';
import { failureMessage } from '../common/format';
import { ViewSwitch } from '../common/ViewSwitch';
import { useAnalyzeEmail, useConnectionTest, useGenerateReply, useResponderStats } from './api';
import { ReplyGeneratorView } from './ReplyGeneratorView';
import { ReplyHistoryView } from './ReplyHistoryView';
import { RulesView, type NewRule } from './RulesView';
import { NEW_RULE_FORM, ruleFormEdited } from './rules';
import { useLeaveGuard } from '../../../shared/components/useLeaveGuard';
import { showStats, type AnalysisView } from './logic';
import '../generators.css';

type View = 'generator' | 'history' | 'rules';
const VIEWS = [
  { id: 'generator', label: 'Generator' },
  { id: 'history', label: 'History' },
  { id: 'rules', label: 'Rules' },
] as const;

export default function EmailPage() {
  const [view, setView] = useState<View>('generator');
  const [emailText, setEmailText] = useState('');
  const [reply, setReply] = useState('');
  const [analysis, setAnalysis] = useState<AnalysisView | null>(null);
  const [openId, setOpenId] = useState<string | number | null>(null);
  // The new rule's form outlives a switch to another view, and leaving the page with it half-typed asks first.
  const [newRule, setNewRule] = useState<NewRule>({ open: false, form: NEW_RULE_FORM });
  useLeaveGuard(ruleFormEdited(newRule.form, NEW_RULE_FORM));
  const stats = useResponderStats();
  const test = useConnectionTest();

  const generate = useGenerateReply({
    onSuccess: (text) => {
      setReply(text);
      addToast('success', 'Reply drafted');
    },
    onError: (err) => addToast('error', failureMessage("Couldn't draft a reply", err, 'unknown error')),
  });
  const analyze = useAnalyzeEmail({
    onSuccess: (a) => {
      setAnalysis(a);
      addToast('success', 'Email analyzed');
    },
    onError: (err) => addToast('error', failureMessage('Failed to analyze', err)),
  });

  const onTest = () =>
    test.mutate(undefined, {
      onSuccess: (r) =>
        r.success
          ? addToast('success', r.message || 'Email connection OK')
          : addToast('error', r.error || 'Test failed'),
      onError: (err) => addToast('error', failureMessage('Failed', err)),
    });

  return (
    <section className="gen-tool" aria-labelledby="email-title">
      <header className="gen-header">
        <div>
          <h1 id="email-title" className="gen-title">Email replies</h1>
          <p className="gen-subtitle">Paste a recruiter email and get a ready-to-send reply in your voice.</p>
        </div>
        <button type="button" className="button" onClick={onTest} disabled={test.isPending}>
          {test.isPending ? 'Testing…' : 'Test connection'}
        </button>
      </header>
      <ReadBlock read={stats} what="the reply counts">
        {(s) =>
          showStats(s) && (
            <dl className="gen-tiles">
              <div className="gen-tile"><dt>Replies</dt><dd>{s.totalResponded}</dd></div>
              <div className="gen-tile"><dt>Received</dt><dd>{s.totalReceived}</dd></div>
              <div className="gen-tile"><dt>Today</dt><dd>{s.receivedToday}</dd></div>
            </dl>
          )
        }
      </ReadBlock>
      <ViewSwitch label="Email replies view" views={VIEWS} value={view} onChange={setView} />
      {view === 'generator' && (
        <ReplyGeneratorView
          emailText={emailText}
          onEmailText={setEmailText}
          reply={reply}
          onReply={setReply}
          analysis={analysis}
          generating={generate.isPending}
          analyzing={analyze.isPending}
          onGenerate={() => generate.mutate(emailText)}
          onAnalyze={() => analyze.mutate(emailText)}
          onClear={() => {
            setEmailText('');
            setReply('');
            setAnalysis(null);
          }}
        />
      )}
      {view === 'history' && <ReplyHistoryView openId={openId} onOpen={setOpenId} />}
      {view === 'rules' && <RulesView newRule={newRule} onNewRule={setNewRule} />}
    </section>
  );
}
