// System: the Storage and Logs tabs; the address always names the tab as /database[?tab=logs].
import { useEffect, useState } from 'react';
import { useLocation, useNavigate } from 'react-router-dom';
import { panelIdOf, tabId, TabBar } from '../components/TabBar';
import { LogsTab } from './LogsTab';
import { StorageTab } from './StorageTab';
import { initialTab, tabAddress, TABS, type SystemTab } from './tabs';
import '../styles/page.css';

export default function SystemPage() {
  const { pathname, search } = useLocation();
  const navigate = useNavigate();
  const [tab, setTab] = useState<SystemTab>(() => initialTab(pathname, search));
  const address = tabAddress(tab);

  useEffect(() => {
    if (pathname + search !== address) navigate(address, { replace: true });
  }, [address, pathname, search, navigate]);

  return (
    <div className="page system-page">
      <TabBar label="System" idPrefix="system" tabs={TABS} active={tab} onChoose={setTab} className="system-tabs" tabClassName="system-tab" />
      <div id={panelIdOf('system', tab)} role="tabpanel" aria-labelledby={tabId('system', tab)}>
        {tab === 'storage' ? <StorageTab /> : <LogsTab />}
      </div>
    </div>
  );
}
