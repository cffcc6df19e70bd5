// A small path router: "/api/jobs/{slug}/pause" style patterns.

export class HttpError extends Error {
  constructor(status, detail) {
    super(typeof detail === 'string' ? detail : `HTTP ${status}`);
    this.status = status;
    this.detail = detail;
  }
}

/** A path segment's text; a malformed %-escape is the caller's fault (400). */
export function decodeSegment(text) {
  try {
    return decodeURIComponent(text);
  } catch {
    throw new HttpError(400, 'Malformed percent-escape in the request path');
  }
}

function decodeParams(names, match) {
  const params = {};
  names.forEach((n, i) => {
    params[n] = decodeSegment(match[i + 1]);
  });
  return params;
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

/** A path without parameters wins over a pattern ("/api/logs/recent" over "/api/logs/{slug}"), whatever file came first. */
function insert(list, route) {
  const firstPattern = list.findIndex((r) => r.names.length > 0);
  if (route.names.length > 0 || firstPattern < 0) list.push(route);
  else list.splice(firstPattern, 0, route);
}

export class Router {
  constructor() {
    this.routes = [];
    this.sockets = [];
    this.claimed = new Map();
    /** The route file being loaded, named in a clash. */
    this.registering = undefined;
  }

  /** A WebSocket path; onConnect(send, params) runs for each new connection. */
  socket(pattern, onConnect = () => {}) {
    this.claim('WS', pattern);
    insert(this.sockets, { pattern, onConnect, ...compile(pattern) });
    return this;
  }

  /** Two route files answering the same call would hide one of them: refuse at start. */
  claim(method, pattern) {
    const key = `${method} ${pattern.replace(/\{\w+\}/g, '{}')}`;
    const owner = this.claimed.get(key);
    if (owner !== undefined) {
      throw new Error(`${key} is registered twice (${owner} and ${this.registering ?? 'unknown'})`);
    }
    this.claimed.set(key, this.registering ?? 'unknown');
  }

  matchSocket(path) {
    for (const s of this.sockets) {
      const m = s.regex.exec(path);
      if (!m) continue;
      return { onConnect: s.onConnect, params: decodeParams(s.names, m) };
    }
    return null;
  }

  /**
   * `stored`, for a read whose answer is built afresh: gives the answer as the
   * stored state's own objects, for the test control that stores a value where
   * the answer shows it (`POST /__control/store`). Without it the answer is taken
   * to hold them already.
   */
  add(method, pattern, handler, { stored } = {}) {
    this.claim(method, pattern);
    insert(this.routes, { method, pattern, handler, stored, ...compile(pattern) });
    return this;
  }

  get(p, h, options) { return this.add('GET', p, h, options); }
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
      return { handler: r.handler, stored: r.stored, params: decodeParams(r.names, m) };
    }
    return pathMatched ? { notAllowed: true } : null;
  }
}
