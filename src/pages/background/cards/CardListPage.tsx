// One page for the card lists: work history, education, certifications, projects.
import { useMemo, useState, type ReactNode } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '../../../shared/api/client';
import { failureTextOrUnknown, isNotFound } from '../../../shared/api/errorText';
import { LoadingCards, QueryFailed, readFailed, readMark, unreadReason, viewOf } from '../../../shared/components/ReadState';
import { confirmAction } from '../../../shared/confirm/store';
import { asObject, listMember } from '../../../shared/domain/json';
import { addToast } from '../../../shared/toasts/store';
import { refreshAfterSave } from '../calls';
import { PageHeader } from '../../../shared/components/PageParts';
import { changedFields, useDraft, useKeptPlaces } from '../../../shared/components/draft';
import { RemovedElsewhere } from '../../../shared/components/RemovedElsewhere';
import { readFresh } from '../../../shared/query/fresh';
import { cardsOf, saveWalk, sameBody, storedCards, tempKey, walkMessage, type CardEntry, type Cards, type StoredEntry } from './cardList';
import type { CardListConfig, FieldSpec } from './lists';
import { MonthYearPicker } from './MonthYearPicker';
import { EmptyState } from '../../../shared/components/EmptyState';

const without = <V,>(cards: Cards<V>, key: string): Cards<V> => Object.fromEntries(Object.entries(cards).filter(([k]) => k !== key));

const idText = (v: unknown) => (typeof v === 'number' || (typeof v === 'string' && v !== '') ? String(v) : null);

/** The new entry's id from a create answer: `id`, the list's own member, or `data`. */
export function createdId(answer: unknown, member?: string): string | null {
  const a = asObject(answer);
  for (const v of [a?.id, member ? asObject(a?.[member])?.id : undefined, asObject(a?.data)?.id]) {
    const id = idText(v);
    if (id !== null) return id;
  }
  return null;
}

export function CardListPage<V extends object>({ config, emptyExtra }: { config: CardListConfig<V>; emptyExtra?: ReactNode }) {
  const client = useQueryClient();
  const fetchList = async (signal?: AbortSignal): Promise<StoredEntry<V>[]> =>
    listMember(await apiClient.get(config.path, { signal }), config.member).flatMap((r) => {
      const id = idText(r.id);
      return id === null ? [] : [{ id, values: config.read(r) }];
    });
  const listQuery = { queryKey: config.queryKey, queryFn: ({ signal }: { signal?: AbortSignal }) => fetchList(signal) };
  const query = useQuery(listQuery);
  // One form over the stored list: each card's fields follow the newest read where the user left them.
  // A card is written whole, so a save reads the list again and sends each card over its stored fields.
  const stored = useMemo(() => (query.data ? storedCards(query.data) : undefined), [query.data]);
  const draft = useDraft<Cards<V>>(stored, {}, { reread: async () => storedCards(await readFresh(client, listQuery)) });
  const storedOrder = useMemo(() => query.data?.map((s) => s.id), [query.data]);
  // A card removed elsewhere that the user changed stays where it stood.
  const order = useKeptPlaces(storedOrder, Object.keys(draft.values));
  const removed = useMemo(() => new Set<string>(draft.removed), [draft.removed]);
  const entries = cardsOf(order, draft.values, draft.base, new Set(draft.changed as string[]), removed);
  const [busy, setBusy] = useState(false);
  const [showInvalid, setShowInvalid] = useState(false);
  const unsaved = draft.dirty;

  const refresh = () => refreshAfterSave(client, config.queryKey);

  const edit = (key: string, patch: Partial<V>) => draft.update((cards) => ({ ...cards, [key]: { ...cards[key], ...patch } }));

  const add = () => draft.update((cards) => ({ ...cards, [tempKey()]: config.blank() }));

  const remove = async (entry: CardEntry<V>) => {
    if (entry.id === null) {
      draft.update((cards) => without(cards, entry.key));
      return;
    }
    const label = config.removeLabel(entry.values);
    const ok = await confirmAction({ title: `Remove ${label}?`, message: config.removeMessage, confirmLabel: 'Remove', isDangerous: true });
    if (!ok) return;
    draft.update((cards) => without(cards, entry.key));
    setBusy(true);
    try {
      await apiClient.delete(`${config.path}/${encodeURIComponent(entry.id)}`).catch((error: unknown) => {
        // Removed elsewhere already: what the user asked for is so.
        if (!isNotFound(error)) throw error;
      });
      addToast('success', `Removed ${label}.`);
      void refresh();
    } catch (error) {
      draft.update((cards) => ({ ...cards, [entry.key]: entry.values }));
      addToast('error', `Couldn't remove ${label}: ${failureTextOrUnknown(error)}`);
    } finally {
      setBusy(false);
    }
  };

  const invalid = (v: V) => config.invalid?.(v) ?? {};
  const anyInvalid = entries.some((e) => Object.keys(invalid(e.values)).length > 0);

  const save = async () => {
    if (anyInvalid && config.invalidRefusal) {
      setShowInvalid(true);
      addToast('error', config.invalidRefusal);
      return;
    }
    setBusy(true);
    let now: Awaited<ReturnType<typeof draft.fresh>>;
    try {
      now = await draft.fresh();
    } catch (error) {
      setBusy(false);
      addToast('error', `Couldn't save: ${failureTextOrUnknown(error)}`);
      return;
    }
    // The stored order as read just now, then the cards as shown; a card removed elsewhere is not sent.
    const freshOrder = (client.getQueryData<StoredEntry<V>[]>(config.queryKey) ?? []).map((e) => e.id);
    const all = cardsOf([...freshOrder, ...entries.map((e) => e.key)], now.values, now.base, new Set(changedFields(now.base, now.values)), now.removed);
    const sent = all.filter((e) => !e.removed);
    const result = await saveWalk(sent, {
      create: async (v) => createdId(await apiClient.post(config.path, config.body(v)), config.createdMember),
      update: (id, v) => apiClient.put(`${config.path}/${encodeURIComponent(id)}`, config.body(v)),
      list: () => fetchList(),
      same: sameBody(config.body),
      gone: isNotFound,
    });
    // The walk answers in the order it was given: a created card takes its id as its key, and what saved is stored.
    const done = sent.flatMap((e, i) => {
      const after = result.entries[i];
      const saved = after.id !== null && !after.edited && !result.gone.includes(e.key);
      return saved && (e.id === null || e.edited) ? [{ from: e.key, id: after.id as string, values: e.values }] : [];
    });
    draft.update((cards) => {
      let next = cards;
      for (const d of done) if (d.from !== d.id && d.from in next) next = { ...without(next, d.from), [d.id]: next[d.from] };
      return next;
    });
    draft.markSaved(Object.fromEntries(done.map((d) => [d.id, d.values])));
    // An update that found its card gone is as a read without it: said on the card when changed, else quietly dropped.
    for (const key of result.gone) draft.gone(key);
    setBusy(false);
    if (result.error !== null) {
      addToast('error', `Couldn't save: ${failureTextOrUnknown(result.error)}`);
    } else {
      const removedTyped = all.filter((e) => e.removed).length + result.gone.filter((key) => sent.some((e) => e.key === key && e.edited)).length;
      const msg = walkMessage({ ...result, removed: removedTyped });
      addToast(msg.type, msg.text);
    }
    void refresh();
  };

  // A card added or saved over a list not read could repeat a stored one unseen: both wait for the list.
  const unread = unreadReason([{ what: config.title.toLowerCase(), read: query }]);
  const disabled = busy || unread !== null;
  const waits = { title: unread ?? undefined, ...readMark(viewOf(query)) };

  return (
    <div className={`page card-list-page card-list-${config.id}`}>
      <PageHeader title={config.title} subtitle={config.subtitle} unsaved={unsaved}>
        <button type="button" className="button" disabled={disabled} {...waits} onClick={add}>
          {config.addLabel}
        </button>
        <button type="button" className="button button-primary" disabled={disabled || entries.length === 0} {...waits} onClick={() => void save()}>
          {busy ? 'Saving…' : config.saveLabel}
        </button>
      </PageHeader>
      <QueryFailed what={config.title.toLowerCase()} query={query} />
      {query.isPending ? (
        <LoadingCards what={config.title.toLowerCase()} count={config.placeholders} />
      ) : entries.length === 0 ? (
        !readFailed(query) && (
          <EmptyState kind="block" className="card" title={config.emptyTitle} text={config.emptyText}>
            {emptyExtra}
          </EmptyState>
        )
      ) : (
        <div className="card-stack">
          {entries.map((entry, i) => (
            <EntryCard
              key={entry.key}
              config={config}
              entry={entry}
              index={i}
              disabled={busy}
              errors={showInvalid ? invalid(entry.values) : {}}
              onEdit={(patch) => edit(entry.key, patch)}
              onRemove={() => void remove(entry)}
              onRestore={() => draft.restore(entry.key)}
              onDiscard={() => draft.discard(entry.key)}
            />
          ))}
        </div>
      )}
    </div>
  );
}

function EntryCard<V extends object>({
  config,
  entry,
  index,
  disabled,
  errors,
  onEdit,
  onRemove,
  onRestore,
  onDiscard,
}: {
  config: CardListConfig<V>;
  entry: CardEntry<V>;
  index: number;
  disabled: boolean;
  errors: Partial<Record<keyof V, string>>;
  onEdit: (patch: Partial<V>) => void;
  onRemove: () => void;
  onRestore: () => void;
  onDiscard: () => void;
}) {
  const title = config.cardTitle(entry.values) || `${config.fallbackTitle} ${index + 1}`;
  const titleId = `${config.id}-${entry.key}-title`;
  return (
    <section className="card entry-card" aria-labelledby={titleId}>
      <div className="card-row">
        <h2 id={titleId} className="card-title">
          {title}
        </h2>
        {!entry.removed && (
          <div className="page-actions">
            {entry.id === null && <span className="badge badge-amber">Unsaved</span>}
            {entry.edited && <span className="badge badge-sky">Edited</span>}
            <button type="button" className="button button-small" aria-label={`Remove ${title}`} disabled={disabled} onClick={onRemove}>
              Remove
            </button>
          </div>
        )}
      </div>
      {entry.removed && <RemovedElsewhere disabled={disabled} onRestore={onRestore} onDiscard={onDiscard} />}
      <div className="field-grid entry-fields">
        {config.fields.map((f) => (
          <EntryField
            key={f.key}
            spec={f}
            id={`${config.id}-${entry.key}-${f.key}`}
            values={entry.values}
            disabled={disabled}
            error={errors[f.key]}
            onEdit={onEdit}
          />
        ))}
      </div>
    </section>
  );
}

function EntryField<V extends object>({
  spec,
  id,
  values,
  disabled,
  error,
  onEdit,
}: {
  spec: FieldSpec<V>;
  id: string;
  values: V;
  disabled: boolean;
  error?: string;
  onEdit: (patch: Partial<V>) => void;
}) {
  const off = spec.offWhen?.(values) ?? false;
  const raw = values[spec.key];
  const value = off ? '' : String(raw ?? '');
  const set = (v: unknown) => onEdit({ [spec.key]: v } as Partial<V>);
  const cls = spec.wide ? 'field field-wide' : 'field';
  const helpId = spec.help || error ? `${id}-note` : undefined;
  const note = (
    <>
      {spec.help && <span className="field-help">{spec.help}</span>}
      {error && <span className="field-error">{error}</span>}
    </>
  );

  if (spec.kind === 'monthYear') {
    return <MonthYearPicker id={id} label={spec.label} value={value} disabled={disabled || off} onChange={set} />;
  }
  if (spec.kind === 'check') {
    return (
      <label className={`check ${spec.wide ? 'field-wide' : ''}`}>
        <input type="checkbox" checked={raw === true} disabled={disabled} onChange={(e) => set(e.target.checked)} />
        {spec.label}
      </label>
    );
  }
  const common = {
    id,
    disabled: disabled || off,
    placeholder: spec.placeholder,
    'aria-invalid': error ? true : undefined,
    'aria-describedby': helpId,
  };
  let control: ReactNode;
  if (spec.kind === 'textarea') {
    control = <textarea {...common} className="textarea" rows={spec.rows} value={value} onChange={(e) => set(e.target.value)} />;
  } else if (spec.kind === 'select') {
    control = (
      <select {...common} className="select" value={value} onChange={(e) => set(e.target.value)}>
        {(spec.choices ?? []).concat(spec.choices?.some((c) => c.value === value) ? [] : [{ value, label: value }]).map((c) => (
          <option key={c.value} value={c.value}>
            {c.label}
          </option>
        ))}
      </select>
    );
  } else {
    const type = spec.kind === 'number' ? 'number' : spec.kind === 'date' ? 'date' : spec.kind === 'url' ? 'url' : 'text';
    control = (
      <input {...common} className="input" type={type} {...spec.number} value={value} onChange={(e) => set(e.target.value)} />
    );
  }
  return (
    <div className={cls}>
      <label className="field-label" htmlFor={id}>
        {spec.label}
      </label>
      {control}
      {helpId && <span id={helpId}>{note}</span>}
    </div>
  );
}
