// Settings: one form over its reads, saved by "Save settings", with sections that act at once.
import { useState } from 'react';
import { Link, Navigate, useSearchParams } from 'react-router-dom';
import { KeptFacts, LoadFailed, Loading, readMark, unreadReason, viewOf } from '../../shared/components/ReadState';
import { PageHeader, SideNav } from '../../shared/components/PageParts';
import { scrollToSection, useScrollSpy } from '../../shared/components/scrollSpy';
import { useLeaveGuard } from '../../shared/components/useLeaveGuard';
import { AiSection, ByokAlertBanner } from './sections/AiSection';
import { AppSection } from './sections/AppSection';
import { ApplyingSection } from './sections/ApplyingSection';
import { BlockedSection } from './sections/BlockedSection';
import { PaceSection } from './sections/PaceSection';
import { PrivacySection } from './sections/PrivacySection';
import { RepliesSection } from './sections/RepliesSection';
import { StatusSection } from './sections/StatusSection';
import { useSettingsState, type SettingsState } from './useSettingsState';
import './settings.css';

const NAV = [
  { id: 'applying', label: 'Applying' },
  { id: 'replies', label: 'Job replies' },
  { id: 'pace', label: 'Pace & load' },
  { id: 'blocked', label: 'When sites block you' },
  { id: 'ai', label: 'AI answers' },
  { id: 'privacy', label: 'Privacy' },
  { id: 'app', label: 'This app' },
] as const;

const NAV_IDS = NAV.map((n) => n.id);

const LEAVE_QUESTION = {
  title: 'Unsaved settings',
  message: 'You have unsaved changes on this page. Save settings first, or leave without saving?',
  confirmLabel: 'Leave',
  cancelLabel: 'Stay',
  isDangerous: true,
};

function Sections({ s }: { s: SettingsState }) {
  // Both folded sections start closed on every visit.
  const [blockedOpen, setBlockedOpen] = useState(false);
  const [statusOpen, setStatusOpen] = useState(false);
  const active = useScrollSpy(NAV_IDS, 100);

  const go = (id: string) => {
    if (id === 'blocked' && !blockedOpen) {
      setBlockedOpen(true);
      // Scroll once the opened section has its height.
      requestAnimationFrame(() => scrollToSection(id));
    } else {
      scrollToSection(id);
    }
  };

  return (
    <div className="with-side-nav">
      <div className="card-stack">
        <ApplyingSection s={s} />
        <RepliesSection s={s} />
        <PaceSection s={s} />
        <BlockedSection s={s} open={blockedOpen} onToggle={() => setBlockedOpen(!blockedOpen)} />
        <AiSection s={s} />
        <PrivacySection />
        <AppSection s={s} />
        <StatusSection open={statusOpen} onToggle={() => setStatusOpen(!statusOpen)} />
        <p className="settings-line settings-foot">
          Run schedules live in <Link to="/scheduling">Scheduling</Link>.
        </p>
      </div>
      <SideNav items={NAV} active={active} onGo={go} />
    </div>
  );
}

function Settings() {
  const s = useSettingsState();
  useLeaveGuard(s.dirty, LEAVE_QUESTION, s.saving);
  const unread = unreadReason([{ what: 'settings', read: s.settingsRead }]);
  return (
    <div className="page settings-page">
      <PageHeader title="Settings" subtitle="How the automator behaves, and who it signs in as." unsaved={s.dirty}>
        <button
          type="button"
          className="button button-primary"
          disabled={s.saving || !s.fields}
          title={unread ?? undefined}
          {...readMark(viewOf(s.settingsRead))}
          onClick={s.saveAll}
        >
          {s.saving ? 'Saving…' : 'Save settings'}
        </button>
      </PageHeader>
      <ByokAlertBanner />
      <KeptFacts
        facts={[
          { what: 'settings', read: s.settingsRead },
          { what: 'the pace multiplier', read: s.reads.speed },
          { what: 'the fallback location', read: s.reads.jobSearch },
          { what: 'your mail settings', read: s.reads.inbox },
          { what: 'proxy settings', read: s.reads.proxy },
        ]}
      />
      {s.fields ? (
        <Sections s={s} />
      ) : s.settingsRead.isError ? (
        <LoadFailed what="settings" error={s.settingsRead.error} onRetry={() => void s.settingsRead.refetch()} />
      ) : (
        <Loading what="settings" />
      )}
    </div>
  );
}

export default function SettingsPage() {
  const [params] = useSearchParams();
  if (params.get('tab') === 'scheduling') return <Navigate to="/scheduling" replace />;
  return <Settings />;
}
