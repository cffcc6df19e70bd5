import { useEffect, useState } from 'react';
import { Link } from 'react-router-dom';
import { useRunAlerts } from '../../shared/domain/polls';
import { KeptTag, viewOf } from '../../shared/components/ReadState';
import {
  alertBoards,
  alertHeadline,
  dismissForSession,
  isDismissed,
  isProxyAlert,
  takeNewAlerts,
  toRunAlerts,
} from './alerts';
import { sendDesktopNotification } from './notify';
import './runAlerts.css';

/**
 * Shown by the shell while the poll lists alerts: every poll notifies the
 * alerts not notified before, and each alert the user has not dismissed in
 * this session gets a banner.
 */
export default function RunAlerts() {
  const alertsRead = useRunAlerts();
  const { data, dataUpdatedAt } = alertsRead;
  const view = viewOf(alertsRead);
  const alerts = toRunAlerts(data);
  const [, setDismissals] = useState(0);
  useEffect(() => {
    for (const alert of takeNewAlerts(toRunAlerts(data))) {
      void sendDesktopNotification(`Corvane: ${alertHeadline(alert)}`, alert.message);
    }
  }, [data, dataUpdatedAt]);

  const shown = alerts.filter((a) => !isDismissed(a.id));
  if (shown.length === 0) return null;
  return (
    <div className="strip-stack">
      {shown.map((alert) => {
        const headline = alertHeadline(alert);
        const proxy = isProxyAlert(alert);
        return (
          <div key={alert.id} className="strip strip-warning run-alert" role="status">
            <span>
              <strong>{headline}</strong>
              {alertBoards(alert)}. {alert.message}
              {view.state === 'kept' && <KeptTag status what="the run alerts" view={view} />}
            </span>
            <span className="run-alert-actions">
              <Link className="run-alert-link" to={proxy ? '/settings' : '/logs'}>
                {proxy ? 'Proxy settings' : 'See the log'}
              </Link>
              <button
                type="button"
                className="strip-dismiss"
                aria-label={`Dismiss: ${headline}`}
                onClick={() => {
                  dismissForSession(alert.id);
                  setDismissals((n) => n + 1);
                }}
              >
                ×
              </button>
            </span>
          </div>
        );
      })}
    </div>
  );
}
