import { useState } from 'react';
import { copyText } from '../../shared/components/fileSave';
import { hasData, KeptNote, ReadInline, readMark, TryAgain, unreadReason, viewOf } from '../../shared/components/ReadState';
import type { ReadView } from '../../shared/query/reads';
import { failureTextOrUnknown } from '../../shared/api/errorText';
import { addToast } from '../../shared/toasts/store';
import { openFolder, shellDataFolder, useDatabaseInfo, useExportDiagnostics } from './api';
import { BackupCard, EncryptedBackupCard } from './BackupCards';
import { CleanupCard } from './CleanupCard';
import { ProfilesCard } from './ProfilesCard';
import {
  countOf,
  DATA_GROUPS,
  databaseFolder,
  developerRows,
  diagnosticsSummary,
  grouped,
  lastChange,
  totalEntries,
  type DatabaseInfo,
  type DiagnosticsResult,
} from './storage';
import { failedWith } from '../../shared/toasts/failure';
import { EmptyState } from '../../shared/components/EmptyState';

async function openDataFolder(info: DatabaseInfo | undefined) {
  if (!info?.path) return void addToast('error', 'Database path not available yet.');
  // Ask the shell for its data folder only when the path names none.
  const hasFolder = /[\\/]/.test(info.path);
  const folder = databaseFolder(info.path, hasFolder ? null : await shellDataFolder());
  if (!folder) return void addToast('error', "Couldn't open the data folder: the data folder is not known here.");
  try {
    await openFolder(folder);
  } catch (error) {
    addToast('error', `Couldn't open the data folder: ${failureTextOrUnknown(error)}`);
  }
}

function DiagnosticsCard({ result }: { result: DiagnosticsResult }) {
  const [copied, setCopied] = useState(false);
  const copy = async () => {
    try {
      await copyText(result.path);
      setCopied(true);
      setTimeout(() => setCopied(false), 2000);
    } catch {
      addToast('error', "Couldn't copy the path. You can select it by hand.");
    }
  };
  return (
    <div className="notice notice-sage diagnostics-card" role="status">
      <div>
        <p className="notice-title">Saved to your Desktop</p>
        <p className="notice-text">{diagnosticsSummary(result)}</p>
        <p className="notice-text mono-path">{result.path}</p>
      </div>
      <div className="button-row">
        <button type="button" className="button button-small" onClick={() => void copy()}>
          {copied ? 'Copied' : 'Copy path'}
        </button>
        <button
          type="button"
          className="button button-small"
          onClick={() =>
            openFolder(result.folder).catch((error: unknown) =>
              addToast('error', `Couldn't open the folder: ${failureTextOrUnknown(error)}`),
            )
          }
        >
          Show in folder
        </button>
      </div>
    </div>
  );
}

function YourData({ info, loaded, view }: { info: DatabaseInfo | undefined; loaded: boolean; view: ReadView<DatabaseInfo> }) {
  const exportDiagnostics = useExportDiagnostics();
  const [result, setResult] = useState<DiagnosticsResult | null>(null);
  const empty = loaded && info !== undefined && totalEntries(info.tables) === 0;

  const runExport = () =>
    exportDiagnostics.mutate(undefined, {
      onSuccess: (r) => {
        setResult(r);
        addToast('success', `Saved ${r.filename} to your Desktop.`);
      },
      onError: failedWith("Couldn't create the diagnostics file"),
    });

  return (
    <section className="card" aria-labelledby="your-data-title">
      <div className="card-row">
        <div>
          <h2 id="your-data-title" className="card-title">
            Your data
          </h2>
          <p className="card-subtitle">What you've collected, grouped by what it's for.</p>
        </div>
        <div className="button-row">
          <button
            type="button"
            className="button"
            title="Save a file you can send us when something goes wrong"
            disabled={exportDiagnostics.isPending}
            onClick={runExport}
          >
            {exportDiagnostics.isPending ? 'Collecting…' : 'Export diagnostics'}
          </button>
          <button
            type="button"
            className="button"
            disabled={!info}
            title={unreadReason([{ what: 'storage details', read: view }]) ?? undefined}
            {...readMark(view)}
            onClick={() => void openDataFolder(info)}
          >
            Open data folder
          </button>
        </div>
      </div>
      {result && <DiagnosticsCard result={result} />}
      {empty ? (
        <EmptyState
          kind="block"
          title="Nothing stored yet."
          text="As you sign in, save answers, and let the bot apply, your data collects here — all on this machine. Nothing to trim for now."
        />
      ) : info ? (
        <ul className="data-groups">
          {DATA_GROUPS.map((g) => (
            <li key={g.key} className="data-group">
              <p className="data-group-count">{grouped(countOf(info.tables, g.tables))}</p>
              <p className="data-group-label">{g.label}</p>
              <p className="data-group-text">{g.description}</p>
            </li>
          ))}
        </ul>
      ) : (
        // The groups' own card says they wait or failed; the notice above says why.
        <p className="field-help">
          <ReadInline quiet read={view} what="your data">
            {() => null}
          </ReadInline>
        </p>
      )}
    </section>
  );
}

function DeveloperDetails({ info }: { info: DatabaseInfo | undefined }) {
  return (
    <details className="card developer-details">
      <summary className="card-title">Developer details</summary>
      {info && (
        <>
          <p className="card-text">
            These are internal table names, useful for debugging. End users don't need them — feel free to ignore.
          </p>
          <table className="plain-table striped">
            <thead>
              <tr>
                <th scope="col">Table</th>
                <th scope="col">Rows</th>
              </tr>
            </thead>
            <tbody>
              {developerRows(info.tables).map((row) => (
                <tr key={row.name}>
                  <td className="mono">{row.name}</td>
                  <td>{row.count}</td>
                </tr>
              ))}
            </tbody>
          </table>
          {info.path && <p className="card-text mono-path">Path: {info.path}</p>}
        </>
      )}
    </details>
  );
}

export function StorageTab() {
  const info = useDatabaseInfo();
  const data = info.data;
  const view = viewOf(info);
  const loaded = hasData(view);
  const change = lastChange(data?.modified ?? '');
  const nothingStored = loaded && data !== undefined && totalEntries(data.tables) === 0;

  return (
    <div className="card-stack">
      <header className="page-header">
        <div>
          <h1 className="page-title">Storage</h1>
          <p className="page-subtitle">Where your data lives, and how to keep it lean.</p>
        </div>
        <button type="button" className="button" disabled={info.isFetching} onClick={() => void info.refetch()}>
          {info.isFetching && !info.isPending ? 'Refreshing…' : 'Refresh'}
        </button>
      </header>
      <p className="notice notice-sky callout">
        Everything is stored <strong>locally</strong> — a single database file plus a few resumes, on your machine. Nothing
        is sent to the cloud.
      </p>
      {view.state === 'kept' && <KeptNote what="storage details" view={view} />}
      {view.state === 'failed' && (
        <div className="notice notice-clay" role="alert" data-read-state="failed">
          <p className="notice-title">Couldn't load storage details: {failureTextOrUnknown(info.error)}.</p>
          <TryAgain onRetry={() => void info.refetch()} />
        </div>
      )}
      <dl className="figures">
        <div className="figure">
          <dt>On disk</dt>
          <dd>
            <ReadInline quiet read={view} what="the size on disk">
              {(d) => d.sizeHuman}
            </ReadInline>
          </dd>
        </div>
        <div className="figure">
          <dt>Total entries</dt>
          <dd>
            <ReadInline quiet read={view} what="the entry count">
              {(d) => grouped(totalEntries(d.tables))}
            </ReadInline>
          </dd>
        </div>
        <div className="figure">
          <dt>Last change</dt>
          <dd>
            <ReadInline quiet read={view} what="the last change">
              {() => (
                <>
                  {change.date}
                  {change.time && <span className="figure-sub">{change.time}</span>}
                </>
              )}
            </ReadInline>
          </dd>
        </div>
      </dl>
      <YourData info={data} loaded={loaded} view={view} />
      {!nothingStored && <CleanupCard info={view} refreshing={info.isFetching} />}
      <ProfilesCard />
      <BackupCard />
      <EncryptedBackupCard />
      <DeveloperDetails info={data} />
    </div>
  );
}
