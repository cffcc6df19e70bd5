import { useQueryClient } from '@tanstack/react-query';
import { apiClient } from '../shared/api/client';
import { boardDisplayName } from '../shared/domain/boardTable';
import { failureTextOrUnknown } from '../shared/api/errorText';
import { pollKeys, useBrowserDisconnected } from '../shared/domain/polls';
import { addToast } from '../shared/toasts/store';
import { dataOf, KeptTag, viewOf } from '../shared/components/ReadState';

const NONE: never[] = [];

/** Loaded by the shell while the poll names a board whose browser closed mid-run. */
export default function BrowserClosureBanners() {
  const read = viewOf(useBrowserDisconnected());
  // A warning only on an answer that names a closed browser: unread, there is nothing to warn of;
  // one kept after a failed re-read stays, marked.
  const slugs = dataOf(read) ?? NONE;
  const queryClient = useQueryClient();
  if (slugs.length === 0) return null;

  const dismiss = async (slug: string) => {
    try {
      await apiClient.delete(`/api/jobs/${encodeURIComponent(slug)}/browser-disconnected`);
      await queryClient.invalidateQueries({ queryKey: pollKeys.browserDisconnected });
    } catch (error) {
      addToast('error', `Could not dismiss banner: ${failureTextOrUnknown(error)}`);
    }
  };

  return (
    <div className="strip-stack">
      {slugs.map((slug) => {
        const name = boardDisplayName(slug);
        return (
          <div key={slug} className="strip strip-warning" role="status">
            <span>
              Browser closed for {name} mid-run. Restart the run when you&apos;re ready.
              {read.state === 'kept' && <KeptTag status what="the browsers' state" view={read} />}
            </span>
            <button
              type="button"
              className="strip-dismiss"
              aria-label={`Dismiss browser closure notification for ${name}`}
              onClick={() => void dismiss(slug)}
            >
              ×
            </button>
          </div>
        );
      })}
    </div>
  );
}
