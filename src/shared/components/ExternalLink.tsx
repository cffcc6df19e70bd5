import type { ReactNode } from 'react';
import { openableUrl, openExternal } from '../desktop/openExternal';

/**
 * A link to an outside address, opened in the user's browser. An address that
 * may not be opened (not http, https or mailto) is shown as plain text.
 */
export function ExternalLink({ href, children, className }: { href: string; children: ReactNode; className?: string }) {
  const safe = openableUrl(href);
  if (safe === null) return <span className={className}>{children}</span>;
  return (
    <a
      className={className}
      href={safe}
      rel="noopener noreferrer"
      onClick={(e) => {
        e.preventDefault();
        void openExternal(safe);
      }}
    >
      {children}
    </a>
  );
}
