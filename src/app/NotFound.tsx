import { useLocation, useNavigate } from 'react-router-dom';

export function NotFound() {
  const location = useLocation();
  const navigate = useNavigate();
  return (
    <section className="route-message">
      <h1 className="route-message-title">Nothing here.</h1>
      <p>That page does not exist — or it moved. Either way, the Dashboard is a safer bet.</p>
      <button type="button" className="button button-primary" onClick={() => navigate('/')}>
        Back to Dashboard
      </button>
      <p className="route-message-path">
        <code>{location.pathname + location.search}</code>
      </p>
    </section>
  );
}
