import { useEffect, useState } from 'react';
import { Link, useNavigate, useParams } from 'react-router-dom';
import { BoardMark } from '../../../shared/components/BoardMark';
import { failureText } from '../../../shared/api/errorText';
import { confirmService } from '../../../shared/confirm/store';
import { boardInfo } from '../../../shared/domain/boards';
import { BrowserBanner } from '../../../shared/components/BrowserBanner';
import { hasData, mapView, ReadBlock, viewOf, type ReadView } from '../../../shared/components/ReadState';
import { SignInButtons } from '../../../shared/components/SignInButtons';
import { toastFailure } from '../../../shared/toasts/failure';
import { addToast } from '../../../shared/toasts/store';
import { useChangeSavedSignIn, useRefreshSession, useSavedSignIn, useSignInStatus, useSignOut } from './api';
import { NOT_SIGNED_IN, SAVED_SIGN_IN_BOARDS, signedInWhen, type SignInStatus } from './logic';
import './signin.css';

const READ: ReadView<null> = { state: 'ready', data: null };

/** A fresh page per board. */
export default function SignInRoute() {
  const { slug = '' } = useParams();
  return <SignInPage key={slug} slug={slug} />;
}

function SignInPage({ slug }: { slug: string }) {
  const { name } = boardInfo(slug);
  const navigate = useNavigate();
  const savesSignIn = SAVED_SIGN_IN_BOARDS.has(slug.toLowerCase());
  const statusQuery = useSignInStatus(slug);
  const refresh = useRefreshSession(slug);
  const signOut = useSignOut(slug);

  // The page keeps its own copy, so a sign-out shows at once. A status that could
  // not be read is not taken for "Not signed in": the page says it failed.
  const [status, setStatus] = useState<SignInStatus | null>(null);
  useEffect(() => {
    if (statusQuery.data) setStatus(statusQuery.data);
  }, [statusQuery.data]);
  const queryView = viewOf(statusQuery);
  // The page's copy is marked while the latest re-read of the status failed.
  const view: ReadView<SignInStatus> = status ? mapView(hasData(queryView) ? queryView : READ, () => status) : queryView;

  const doRefresh = async () => {
    try {
      await refresh.mutateAsync();
      addToast('success', 'Session refreshed');
    } catch (error) {
      addToast('error', `Failed: ${failureText(error) || 'unknown'}`);
    }
  };

  const doSignOut = async () => {
    try {
      await signOut.mutateAsync();
      setStatus(NOT_SIGNED_IN);
      addToast('success', 'Signed out');
    } catch (error) {
      toastFailure('sign out', error);
    }
  };

  return (
    <div className="page signin-page">
      <Link className="crumb" to="/">
        ← Dashboard
      </Link>
      <BrowserBanner />
      <header className="signin-head">
        <BoardMark slug={slug} size="lg" />
        <div>
          <h1 className="page-title">{name} sign-in</h1>
          <p className="page-subtitle signin-subtitle">
            {savesSignIn
              ? `${name} doesn't keep the bot signed in between runs — save your sign-in below.`
              : 'Sign in once in the browser — the bot reuses that session from then on.'}
          </p>
        </div>
      </header>

      <ReadBlock
        read={view}
        what={`your ${name} sign-in`}
        loading={
          <p className="signin-status" aria-hidden="true">
            Checking…
          </p>
        }
      >
        {(status) => (
          <>
            <div
              className={`signin-status${status.signedIn ? ' signin-status--in' : ''}`}
              role="status"
              data-testid="signin-status"
            >
              <span className="signin-status-title">{status.signedIn ? 'Signed in' : 'Not signed in'}</span>
              <span className="signin-status-text">
                {status.signedIn
                  ? `session saved on this machine${
                      status.verifiedAt !== null ? ` · signed in ${signedInWhen(status.verifiedAt, Date.now() / 1000)}` : ''
                    }`
                  : 'Open the browser below and log in to connect your account.'}
              </span>
            </div>

            {status.signedIn ? (
              <section className="card" aria-labelledby="session-title">
                <h2 id="session-title" className="card-title">
                  Session
                </h2>
                <p className="card-text">
                  <strong>{name}</strong> — Session cookies live on this machine only. If applications start failing, refresh
                  here first.
                </p>
                <div className="notice-actions">
                  <button type="button" className="button" disabled={refresh.isPending} onClick={() => void doRefresh()}>
                    {refresh.isPending ? 'Refreshing…' : 'Refresh session'}
                  </button>
                  <button
                    type="button"
                    className="button button-danger"
                    disabled={signOut.isPending}
                    onClick={() => void doSignOut()}
                  >
                    {signOut.isPending ? 'Signing out…' : 'Sign out'}
                  </button>
                </div>
              </section>
            ) : (
              <section className="card" aria-labelledby="how-title">
                <h2 id="how-title" className="card-title">
                  How it works
                </h2>
                <p className="card-text">
                  We open a real browser window so you log in directly with {name} — two-factor prompts, CAPTCHA and all.
                  When you finish, the login session is saved locally and the bot reuses it.{' '}
                  {savesSignIn
                    ? `Corvane only keeps your ${name} password if you save it below.`
                    : 'Your password is never typed or stored by Corvane.'}
                </p>
                <SignInButtons
                  slug={slug}
                  name={name}
                  onVerified={() => navigate(`/?configure=${encodeURIComponent(slug)}`)}
                />
                <p className="form-note signin-note">
                  After you complete sign-in inside the browser window, click “I’m signed in.” We confirm the session by
                  checking a logged-in page, save your cookies, and close the browser.
                </p>
              </section>
            )}
          </>
        )}
      </ReadBlock>

      {savesSignIn && <SavedSignInCard slug={slug} name={name} />}

      <p className="signin-privacy">
        {savesSignIn
          ? `Corvane keeps your ${name} password only if you save it above: encrypted, on this PC only, and used only to sign in to ${name} at the start of each run. It is never shown again.`
          : `Corvane never collects or stores your ${name} password. You log in yourself in the browser window; only the resulting session cookies are kept locally so the bot can apply on your behalf.`}
      </p>
    </div>
  );
}

function SavedSignInCard({ slug, name }: { slug: string; name: string }) {
  const saved = useSavedSignIn(slug, true);
  const change = useChangeSavedSignIn(slug);
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [removing, setRemoving] = useState(false);
  const isSaved = saved.data?.saved === true;
  const saving = change.isPending && !removing;

  const save = async () => {
    try {
      await change.mutateAsync({ email: email.trim(), password });
      setEmail('');
      setPassword('');
      addToast('success', `Saved. Corvane signs in to ${name} at the start of each run.`);
    } catch (error) {
      toastFailure('save', error);
    }
  };

  const remove = async () => {
    const ok = await confirmService.show({
      title: `Remove your saved ${name} sign-in?`,
      message: `Scheduled ${name} runs will stop at the sign-in page until you save it again.`,
      confirmLabel: 'Remove',
      isDangerous: true,
    });
    if (!ok) return;
    setRemoving(true);
    try {
      await change.mutateAsync(null);
      addToast('success', `Removed your saved ${name} sign-in`);
    } catch (error) {
      toastFailure('remove', error);
    } finally {
      setRemoving(false);
    }
  };

  return (
    <section className="card" aria-labelledby="each-run-title">
      <h2 id="each-run-title" className="card-title">
        Sign in each run
      </h2>
      <p className="card-text">
        Dice signs you out whenever its browser closes. Save your Dice email and password and Corvane signs in at the
        start of each run. They're stored encrypted on this PC only.
      </p>
      <ReadBlock read={saved} what={`your saved ${name} sign-in`}>
        {(s) => <p className="saved-state">{s.saved ? `Saved for ${s.emailHint ?? name}` : 'Nothing saved yet'}</p>}
      </ReadBlock>
      <form
        className="saved-form"
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <label htmlFor="saved-email" className="form-label">
          {name} email
        </label>
        <input
          id="saved-email"
          type="email"
          maxLength={254}
          autoComplete="off"
          spellCheck={false}
          placeholder={isSaved ? 'Enter it again to replace' : 'you@example.com'}
          value={email}
          onChange={(e) => setEmail(e.target.value)}
        />
        <label htmlFor="saved-password" className="form-label">
          {name} password
        </label>
        <input
          id="saved-password"
          type="password"
          maxLength={256}
          autoComplete="off"
          value={password}
          onChange={(e) => setPassword(e.target.value)}
        />
        <div className="notice-actions">
          <button
            type="submit"
            className="button button-primary"
            disabled={!email.trim() || !password || saving}
          >
            {saving ? 'Saving…' : 'Save'}
          </button>
          {isSaved && (
            <button type="button" className="button button-danger" disabled={removing} onClick={() => void remove()}>
              {removing ? 'Removing…' : 'Remove'}
            </button>
          )}
        </div>
      </form>
    </section>
  );
}
