// What the stand-in's own tests share: calls with the key, read back as JSON.

/** GET and POST on a running stand-in (`server()` gives it), with the key. */
export function caller(server, key) {
  const call = async (method, path, body) => {
    const res = await fetch(`http://127.0.0.1:${server().port}${path}`, {
      method,
      headers: { 'X-API-Key': key, 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return { status: res.status, body: await res.json() };
  };
  return { call, get: (path) => call('GET', path), post: (path, body = {}) => call('POST', path, body) };
}
