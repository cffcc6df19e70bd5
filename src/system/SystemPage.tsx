// System: the Storage and Logs tabs; the address always names the tab as /database[?tab=logs].
import { useEffect, useState, type KeyboardEvent } from 'react';
import { useLocation, useNavigate } from 'react-router-dom';
import { LogsTab } from './LogsTab';
import { StorageTab } from './StorageTab';
import { initialTab, tabAddress, TABS, type SystemTab } from './tabs';
import '../styles/page.css';
import './system.css';

export default function SystemPage() {
  const { pathname, search } = useLocation();
  const navigate = useNavigate();
  const [tab, setTab] = useState<SystemTab>(() => initialTab(pathname, search));
  const address = tabAddress(tab);

  useEffect(() => {
    if (pathname + search !== address) navigate(address, { replace: true });
  }, [address, pathname, search, navigate]);

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key !== 'ArrowRight' && e.key !== 'ArrowLeft') return;
    e.preventDefault();
    const next = TABS[(TABS.findIndex((t) => t.id === tab) + 1) % TABS.length].id;
    setTab(next);
    document.getElementById(`system-tab-${next}`)?.focus();
  };

  return (
    <div className="page system-page">
      <div className="system-tabs" role="tablist" aria-label="System" onKeyDown={onKeyDown}>
        {TABS.map((t) => (
          <button
            key={t.id}
            id={`system-tab-${t.id}`}
            type="button"
            role="tab"
            className="system-tab"
            aria-selected={t.id === tab}
            aria-controls={`system-panel-${t.id}`}
            tabIndex={t.id === tab ? 0 : -1}
            onClick={() => setTab(t.id)}
          >
            {t.label}
          </button>
        ))}
      </div>
      <div id={`system-panel-${tab}`} role="tabpanel" aria-labelledby={`system-tab-${tab}`}>
        {tab === 'storage' ? <StorageTab /> : <LogsTab />}
      </div>
    </div>
  );
}
