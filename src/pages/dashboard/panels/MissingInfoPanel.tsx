import { useState, type ReactNode } from 'react';
import { Link, useNavigate } from 'react-router-dom';
import { ExternalLink } from '../../../shared/components/ExternalLink';
import { KeptFactsTag, ReadBlock } from '../../../shared/components/ReadState';
import { backgroundTabPath } from '../../../shared/domain/profile';
import { readStorage, writeStorage } from '../../../shared/stores/storage';
import { toastFailure } from '../../../shared/toasts/failure';
import { addToast } from '../../../shared/toasts/store';
import { useMissingInfo, useRetryMissing } from './calls';
import {
  costLine,
  exampleText,
  gapKey,
  gapsTitle,
  GAPS_TEXT,
  HIDDEN_KEY,
  moreText,
  panelHeading,
  readHidden,
  retriedText,
  shownMissingInfo,
  type Hidden,
  type MissingItem,
  type ProfileGap,
} from './logic';

function FixWhere({ text, tab }: { text: string; tab: MissingItem['fixTab'] }) {
  if (!text) return null;
  return (
    <p className="mi-fix">
      Where to fix: {tab ? <Link to={backgroundTabPath(tab)}>{text}</Link> : text}
    </p>
  );
}

/** One thing missing: its label and lines, its action and a button that hides it. */
function Row(props: { label: string; children: ReactNode; action?: ReactNode; hideLabel: string; hideTitle: string; onHide: () => void }) {
  return (
    <li className="mi-item">
      <div className="mi-item-body">
        <p className="mi-label">{props.label}</p>
        {props.children}
      </div>
      <div className="mi-item-actions">
        {props.action}
        <button type="button" className="banner-close" aria-label={props.hideLabel} title={props.hideTitle} onClick={props.onHide}>
          ×
        </button>
      </div>
    </li>
  );
}

function Item({ item, onHide }: { item: MissingItem; onHide: () => void }) {
  const retry = useRetryMissing();
  const [queuing, setQueuing] = useState(false);
  const run = async () => {
    setQueuing(true);
    try {
      addToast('success', retriedText(await retry.mutateAsync(item.key)));
    } catch (error) {
      toastFailure('retry', error);
    } finally {
      setQueuing(false);
    }
  };
  return (
    <Row
      label={item.label}
      hideLabel={`Hide ${item.label} until it costs more applications`}
      hideTitle="Hide this until it costs more applications"
      onHide={onHide}
      action={
        item.retryable && (
          <button
            type="button"
            className="button button-small"
            disabled={queuing}
            title="Once you've added it: puts these applications back in the queue for the next run"
            onClick={() => void run()}
          >
            {queuing ? 'Queuing…' : `Retry these ${item.count}`}
          </button>
        )
      }
    >
      <p className="mi-cost">{costLine(item)}</p>
      <FixWhere text={item.fixWhere} tab={item.fixTab} />
      {item.examples.length > 0 && (
        <p className="mi-examples">
          e.g.{' '}
          {item.examples.map((e, i) => {
            const { link, board } = exampleText(e);
            return (
              <span key={i}>
                {i > 0 && '; '}
                {e.url ? <ExternalLink href={e.url}>{link}</ExternalLink> : link}
                {board}
              </span>
            );
          })}
          {moreText(item)}
        </p>
      )}
    </Row>
  );
}

function Gap({ gap, onHide }: { gap: ProfileGap; onHide: () => void }) {
  const navigate = useNavigate();
  return (
    <Row
      label={gap.label}
      hideLabel={`Hide ${gap.label}`}
      hideTitle="Hide this. Applications that need it will still fail."
      onHide={onHide}
      action={
        gap.fixTab && (
          <button type="button" className="button button-small" onClick={() => navigate(backgroundTabPath(gap.fixTab!))}>
            Add it
          </button>
        )
      }
    >
      {gap.why && <p className="mi-fix">{gap.why}</p>}
      {gap.fixWhere && <p className="mi-fix">{gap.fixWhere}</p>}
    </Row>
  );
}

/** Applications that failed on information only the user can give. */
export function MissingInfoPanel() {
  const missing = useMissingInfo();
  const { data } = missing;
  const [hidden, setHidden] = useState<Hidden>(() => readHidden(readStorage(HIDDEN_KEY)));
  if (!data) {
    return (
      <ReadBlock read={missing} what="the missing information">
        {() => null}
      </ReadBlock>
    );
  }
  const shown = shownMissingInfo(data, hidden);
  if (shown.items.length === 0 && shown.gaps.length === 0) return null;

  const hide = (key: string, value: number) => {
    const next = { ...readHidden(readStorage(HIDDEN_KEY)), ...hidden, [key]: value };
    writeStorage(HIDDEN_KEY, JSON.stringify(next));
    setHidden(next);
  };
  const heading = panelHeading(shown);
  const gaps = shown.gaps.map((g) => <Gap key={g.key} gap={g} onHide={() => hide(gapKey(g.key), 1)} />);

  return (
    <section className="dash-panel dash-panel--clay" aria-labelledby="missing-info-title">
      <span className="banner-head">
        <span className="banner-kicker">Missing info</span>
        <KeptFactsTag facts={[{ what: 'the missing information', read: missing }]} />
      </span>
      <h2 id="missing-info-title" className="dash-panel-title">
        {heading.title}
      </h2>
      <p className="dash-panel-text">{heading.text}</p>
      {shown.items.length > 0 ? (
        <>
          <ul className="mi-list">
            {shown.items.map((i) => (
              <Item key={i.key} item={i} onHide={() => hide(i.key, i.count)} />
            ))}
          </ul>
          {gaps.length > 0 && (
            <>
              <h3 className="mi-gaps-title">{gapsTitle(gaps.length)}</h3>
              <p className="dash-panel-text">{GAPS_TEXT}</p>
              <ul className="mi-list">{gaps}</ul>
            </>
          )}
        </>
      ) : (
        <ul className="mi-list">{gaps}</ul>
      )}
    </section>
  );
}
