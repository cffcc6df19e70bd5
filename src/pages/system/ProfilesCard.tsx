import { dataOf, firstUnread, hasData, KeptFacts, LoadFailed, Loading, viewOf, viewOfAll } from '../../shared/components/ReadState';
import { boardDisplayName, isKnownBoard, useBoardList } from '../../shared/domain/boards';
import { addToast } from '../../shared/toasts/store';
import { useProfileSizes, useTrimProfile } from './api';
import { gigabytes, profileRows, profileSizeText, profileStatus } from './storage';
import { failedWith } from '../../shared/toasts/failure';

/** A board's name; any other profile by its own name. */
const profileName = (slug: string) => (isKnownBoard(slug) ? boardDisplayName(slug) : slug);

export function ProfilesCard() {
  const sizes = useProfileSizes();
  const boards = useBoardList();
  const trim = useTrimProfile();
  const sizesView = viewOf(sizes);
  const data = dataOf(sizesView);
  // Every board has a row, with a profile or not: the rows wait for the board list too,
  // and one Try again reads each that failed again.
  const table = viewOfAll({ sizes, boards });
  const unread = firstUnread([
    { what: 'sizes', read: sizes },
    { what: 'the platforms', read: boards },
  ]);
  const rows = hasData(table) ? profileRows(table.data.boards.map((b) => b.slug), table.data.sizes.sizesMb) : null;

  const trimNow = (slug: string) => {
    const name = profileName(slug);
    trim.mutate(slug, {
      onSuccess: (freed) =>
        freed > 0
          ? addToast('success', `${name}: trimmed, freed ${Math.round(freed)} MB`)
          : addToast('info', `${name}: nothing to trim`),
      onError: failedWith('Trim failed'),
    });
  };

  return (
    <section className="card" aria-labelledby="profiles-title">
      <h2 id="profiles-title" className="card-title">
        Browser profile storage
      </h2>
      <p className="card-subtitle">Cap Chrome profile growth without breaking sign-in.</p>
      <KeptFacts
        facts={[
          { what: 'sizes', read: sizes },
          { what: 'the platforms', read: boards },
        ]}
      />
      {data && (
        <p className="card-text">
          Profiles auto-trim in the background after each job when they cross {gigabytes(data.thresholdMb)}, targeting{' '}
          {gigabytes(data.targetMb)}. Login state (Cookies, IndexedDB, Login Data, extensions) is preserved.
        </p>
      )}
      <table className="plain-table">
        <thead>
          <tr>
            <th scope="col">Platform</th>
            <th scope="col">Size</th>
            <th scope="col">Status</th>
            <th scope="col">
              <span className="visually-hidden">Action</span>
            </th>
          </tr>
        </thead>
        <tbody>
          {!data || !rows ? (
            <tr>
              <td colSpan={4}>
                {table.state === 'failed' ? (
                  <LoadFailed what={unread?.what ?? 'sizes'} error={table.error} onRetry={table.retry} />
                ) : (
                  <Loading what={unread?.what ?? 'sizes'} />
                )}
              </td>
            </tr>
          ) : (
            rows.map((slug) => {
              const mb = data.sizesMb[slug] ?? 0;
              const over = profileStatus(mb, data.thresholdMb);
              const trimming = trim.running.includes(slug);
              return (
                <tr key={slug}>
                  <th scope="row">{profileName(slug)}</th>
                  <td>{profileSizeText(mb)}</td>
                  <td>
                    <span className={over === 'OK' ? 'badge badge-sage' : 'badge badge-amber'}>{over}</span>
                  </td>
                  <td className="cell-action">
                    <button
                      type="button"
                      className="button button-small"
                      disabled={mb <= 0 || trimming}
                      onClick={() => trimNow(slug)}
                    >
                      {trimming ? 'Trimming…' : 'Trim now'}
                      <span className="visually-hidden"> — {profileName(slug)}</span>
                    </button>
                  </td>
                </tr>
              );
            })
          )}
        </tbody>
      </table>
    </section>
  );
}
