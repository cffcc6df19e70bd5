// A small path router: "/api/jobs/{slug}/pause" style patterns.

export class HttpError extends Error {
  constructor(status, detail) {
    super(typeof detail === 'string' ? detail : `HTTP ${status}`);
    this.status = status;
    this.detail = detail;
  }
}

/** A non-JSON answer: a handler returns it to send its body as it is. */
export class RawBody {
  constructor(body, headers = {}) {
    this.body = body;
    this.headers = headers;
  }
}

function compile(pattern) {
  const names = [];
  const source = pattern
    .split('/')
    .map((part) => {
      const m = /^\{(\w+)\}$/.exec(part);
      if (!m) return part.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
      names.push(m[1]);
      return '([^/]+)';
    })
    .join('/');
  return { regex: new RegExp(`^${source}$`), names };
}

export class Router {
  constructor() {
    this.routes = [];
    this.sockets = [];
  }

  /** A WebSocket path; onConnect(send, params) runs for each new connection. */
  socket(pattern, onConnect = () => {}) {
    this.sockets.push({ pattern, onConnect, ...compile(pattern) });
    return this;
  }

  matchSocket(path) {
    for (const s of this.sockets) {
      const m = s.regex.exec(path);
      if (!m) continue;
      const params = {};
      s.names.forEach((n, i) => {
        params[n] = decodeURIComponent(m[i + 1]);
      });
      return { onConnect: s.onConnect, params };
    }
    return null;
  }

  add(method, pattern, handler) {
    this.routes.push({ method, pattern, handler, ...compile(pattern) });
    return this;
  }

  get(p, h) { return this.add('GET', p, h); }
  post(p, h) { return this.add('POST', p, h); }
  put(p, h) { return this.add('PUT', p, h); }
  delete(p, h) { return this.add('DELETE', p, h); }

  /** The route for a request, with its decoded parameters; 405 when only the method differs. */
  match(method, path) {
    let pathMatched = false;
    for (const r of this.routes) {
      const m = r.regex.exec(path);
      if (!m) continue;
      pathMatched = true;
      if (r.method !== method) continue;
      const params = {};
      r.names.forEach((n, i) => {
        params[n] = decodeURIComponent(m[i + 1]);
      });
      return { handler: r.handler, params };
    }
    return pathMatched ? { notAllowed: true } : null;
  }
}
