// Reads a multipart/form-data body into its fields and files.
import { HttpError } from './router.mjs';

function boundaryOf(contentType) {
  const m = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(contentType ?? '');
  return m ? (m[1] ?? m[2]).trim() : null;
}

function headerParams(line) {
  const params = {};
  for (const m of line.matchAll(/;\s*([\w*-]+)="((?:[^"\\]|\\.)*)"/g)) params[m[1].toLowerCase()] = m[2].replace(/\\(.)/g, '$1');
  return params;
}

/**
 * The parts of a multipart body: `fields` maps names to texts, `files` maps
 * names to { filename, type, data, size }. A body that is not multipart is a 422.
 */
export function readMultipart(req, body) {
  const boundary = boundaryOf(req.headers['content-type']);
  if (!boundary || !Buffer.isBuffer(body)) throw new HttpError(422, 'Expected a multipart/form-data body');
  const delimiter = Buffer.from(`--${boundary}`);
  const fields = {};
  const files = {};
  let at = body.indexOf(delimiter);
  while (at >= 0) {
    let start = at + delimiter.length;
    if (body.subarray(start, start + 2).toString() === '--') break;
    if (body.subarray(start, start + 2).toString() === '\r\n') start += 2;
    const next = body.indexOf(delimiter, start);
    if (next < 0) break;
    const part = body.subarray(start, next - 2); // the part ends with CRLF before the delimiter
    const headEnd = part.indexOf('\r\n\r\n');
    if (headEnd >= 0) {
      const head = part.subarray(0, headEnd).toString('utf8');
      const data = part.subarray(headEnd + 4);
      const disposition = head.split('\r\n').find((l) => /^content-disposition:/i.test(l)) ?? '';
      const typeLine = head.split('\r\n').find((l) => /^content-type:/i.test(l));
      const { name, filename } = headerParams(disposition);
      if (name !== undefined) {
        if (filename !== undefined) {
          files[name] = {
            filename,
            type: typeLine ? typeLine.slice(typeLine.indexOf(':') + 1).trim() : 'application/octet-stream',
            data: Buffer.from(data),
            size: data.length,
          };
        } else {
          fields[name] = data.toString('utf8');
        }
      }
    }
    at = next;
  }
  return { fields, files };
}
