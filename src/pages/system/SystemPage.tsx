// System: the Storage and Logs tabs; the address always names the tab as /database[?tab=logs].
import { TabFrame } from '../../shared/components/TabFrame';
import { LogsTab } from './LogsTab';
import { StorageTab } from './StorageTab';
import { SYSTEM_PATH, TABS } from './tabs';
import './system.css';

export default function SystemPage() {
  return (
    <div className="page system-page">
      <TabFrame
        label="System"
        idPrefix="system"
        tabs={TABS}
        path={SYSTEM_PATH}
        panel={(tab) => (tab === 'storage' ? <StorageTab /> : <LogsTab />)}
        className="system-tabs"
        tabClassName="system-tab"
      />
    </div>
  );
}
