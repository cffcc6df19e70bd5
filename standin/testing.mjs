// What the stand-in's own tests share: calls with the key, read back.

/**
 * Calls on a running stand-in (`server()` gives it, so a caller made once
 * follows a restarted one), with the key:
 * - `request(path, init)`: the bare response;
 * - `call(method, path, body, init)`: `body` sent as JSON; the answer read
 *   back as `{ status, body }`, `body` parsed when the answer is JSON, else
 *   its text, with its `headers` and its bytes (`data`) beside them;
 * - `get(path)`, `post(path, body)`: the same for GET and POST;
 * - `upload(path, data, { name, type, fields })`: a form with the file and
 *   the fields, POSTed, the answer read back as by `call`.
 */
export function caller(server, key) {
  const request = (path, init = {}) =>
    fetch(`http://127.0.0.1:${server().port}${path}`, { ...init, headers: { 'X-API-Key': key, ...init.headers } });
  const read = async (res) => {
    const data = Buffer.from(await res.arrayBuffer());
    const text = data.toString('utf8');
    const json = (res.headers.get('content-type') ?? '').includes('json');
    const answer = { status: res.status, body: json && text ? JSON.parse(text) : text };
    // Not enumerable: a test compares the answer with { status, body }.
    return Object.defineProperties(answer, { headers: { value: res.headers }, data: { value: data } });
  };
  const call = async (method, path, body, init = {}) =>
    read(
      await request(path, {
        ...init,
        method,
        headers: { 'Content-Type': 'application/json', ...init.headers },
        body: body === undefined ? undefined : JSON.stringify(body),
      }),
    );
  const upload = async (path, data, { name = 'file', type, fields = {} } = {}) => {
    const form = new FormData();
    form.append('file', new Blob([data], type ? { type } : {}), name);
    for (const [k, v] of Object.entries(fields)) form.append(k, v);
    return read(await request(path, { method: 'POST', body: form }));
  };
  return { request, call, get: (path) => call('GET', path), post: (path, body = {}) => call('POST', path, body), upload };
}
