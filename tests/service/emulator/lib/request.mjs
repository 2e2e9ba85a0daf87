// Reading a request the way the service does: query, JSON, form and multipart bodies.

function parseForm(text) {
  const out = {};
  for (const [k, v] of new URLSearchParams(text)) {
    if (k in out) out[k] = [].concat(out[k], v);
    else out[k] = v;
  }
  return out;
}

function parseMultipart(body, contentType) {
  const match = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(contentType);
  if (!match) return undefined;
  const boundary = Buffer.from(`--${match[1] || match[2]}`);
  const parts = [];
  let at = body.indexOf(boundary);
  while (at >= 0) {
    const start = at + boundary.length;
    if (body.slice(start, start + 2).toString() === '--') break;
    const next = body.indexOf(boundary, start);
    if (next < 0) break;
    const chunk = body.slice(start + 2, next - 2); // skip CRLF after boundary and before next
    const split = chunk.indexOf('\r\n\r\n');
    const head = chunk.slice(0, split).toString('utf8');
    const data = chunk.slice(split + 4);
    const headers = {};
    for (const line of head.split('\r\n')) {
      const i = line.indexOf(':');
      if (i > 0) headers[line.slice(0, i).trim().toLowerCase()] = line.slice(i + 1).trim();
    }
    const disposition = headers['content-disposition'] || '';
    const name = /name="([^"]*)"/.exec(disposition)?.[1];
    const filename = /filename="([^"]*)"/.exec(disposition)?.[1];
    parts.push({ name, filename, contentType: headers['content-type'], data });
    at = next;
  }
  return parts;
}

function parseRequest({ host, method, url: target, headers, body, contentType }) {
  const url = new URL(target, `https://${host}`);
  const query = {};
  for (const [k, v] of url.searchParams) {
    if (k in query) query[k] = [].concat(query[k], v);
    else query[k] = v;
  }
  const parsed = {
    host,
    method,
    rawPath: target.split('?')[0],
    path: (() => { try { return decodeURIComponent(url.pathname); } catch { return url.pathname; } })(),
    rawQuery: url.search.replace(/^\?/, ''),
    query,
    headers,
    body,
    params: {},
  };
  // The media type alone says how to read the body: a multipart boundary is random text, which
  // may well hold "json" or "text/plain".
  const mediaType = contentType.split(';')[0].trim().toLowerCase();
  if (/json/.test(mediaType) && body.length) {
    try { parsed.json = JSON.parse(body.toString('utf8')); } catch { parsed.jsonError = true; }
  } else if ((mediaType === 'application/x-www-form-urlencoded' || mediaType === 'text/plain') && body.length) {
    parsed.form = parseForm(body.toString('utf8'));
  } else if (mediaType === 'multipart/form-data') {
    parsed.multipart = parseMultipart(body, contentType);
  }
  return parsed;
}

export function readRequest(req, body) {
  return parseRequest({
    host: req.socket.localAddress.replace(/^::ffff:/, ''),
    method: req.method,
    url: req.url,
    headers: req.headers,
    body,
    contentType: req.headers['content-type'] || '',
  });
}

// A request tunnelled over the user web socket: {method, path (with its query), headers, body
// (any JSON value, absent without one)}. Header names are matched in lower case as over HTTPS;
// the body is JSON whatever the headers say, since the frame carries it as JSON.
export function readTunnelled({ host, method, path, headers, body }) {
  const names = Object.create(null); // as Node gives HTTPS headers: no inherited keys
  for (const [k, v] of Object.entries(headers && typeof headers === 'object' ? headers : {})) {
    if (typeof v === 'string' || typeof v === 'number' || typeof v === 'boolean') names[k.toLowerCase()] = String(v);
  }
  const data = Buffer.from(body === undefined ? '' : JSON.stringify(body), 'utf8');
  const parsed = parseRequest({ host, method, url: path, headers: names, body: data, contentType: 'application/json' });
  parsed.via = 'ws';
  return parsed;
}

// The JSON form in which tests see a recorded request.
export function recordOf(r) {
  return {
    host: r.host,
    method: r.method,
    path: r.path,
    rawPath: r.rawPath,
    rawQuery: r.rawQuery,
    query: r.query,
    headers: r.headers,
    body: r.body.toString('utf8'),
    json: r.json ?? null,
    form: r.form ?? null,
    multipart: r.multipart ? r.multipart.map((p) => ({
      name: p.name, filename: p.filename ?? null, contentType: p.contentType ?? null, size: p.data.length,
      text: p.filename ? null : p.data.toString('utf8'), base64: p.data.toString('base64'),
    })) : null,
    time: r.time,
    via: r.via ?? 'https', // "ws" when tunnelled over the user web socket
  };
}
