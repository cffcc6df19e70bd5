import type { UseQueryResult } from '@tanstack/react-query';
import { BoardMark } from '../../shared/components/BoardMark';
import { KeptFacts, LoadFailed, viewOf, type Read } from '../../shared/components/ReadState';
import type { BoardRecord } from '../../shared/domain/boards';
import { BrowserBanner } from '../../shared/components/BrowserBanner';
import { SignInButtons } from '../../shared/components/SignInButtons';
import { Placeholders } from './Placeholders';

export function SignInStep({
  list,
  signin,
  signedIn,
}: {
  list: UseQueryResult<readonly BoardRecord[]>;
  /** The expired sessions: a board is signed in only once they are known. */
  signin: Read<unknown>;
  /** The boards signed in with a session the backend still accepts. */
  signedIn: readonly BoardRecord[];
}) {
  const listView = viewOf(list);
  const signinView = viewOf(signin);
  return (
    <div className="setup-step-body">
      <BrowserBanner />
      <p className="setup-lead">
        A real browser window opens and you log in there yourself — two-factor prompts, CAPTCHA and all. Corvane keeps the
        session on this machine; it never sees your password.
      </p>
      {listView.state === 'failed' ? (
        <LoadFailed what="the platforms" error={listView.error} onRetry={listView.retry} />
      ) : listView.state === 'loading' || signinView.state === 'loading' ? (
        <Placeholders />
      ) : signinView.state === 'failed' ? (
        <LoadFailed what="your sign-ins" error={signinView.error} onRetry={signinView.retry} />
      ) : (
        <>
          <KeptFacts
            facts={[
              { what: 'the platforms', read: list },
              { what: 'your sign-ins', read: signin },
            ]}
          />
          <ul className="setup-boards">
            {listView.data.map((b) => {
              const live = signedIn.includes(b);
              return (
                <li key={b.slug} className="setup-board" data-testid={`setup-board-${b.slug}`}>
                  <BoardMark slug={b.slug} />
                  <div className="setup-board-name">
                    <span className="setup-board-title">{b.name}</span>
                    <span className="field-help">{live ? 'Session saved on this machine' : 'Not signed in'}</span>
                  </div>
                  {live ? (
                    <span className="badge badge-sage">Signed in</span>
                  ) : (
                    <SignInButtons slug={b.slug} name={b.name} />
                  )}
                </li>
              );
            })}
          </ul>
        </>
      )}
    </div>
  );
}
