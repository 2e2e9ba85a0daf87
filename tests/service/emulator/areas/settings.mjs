// Remote settings, their fallback hosts and the reachability probes of the domain controllers.
//
// State (app.state.settings):
//   documents: device -> settings document (object) served Base64-encoded by the fetch
//   hostReplies: host -> {status, json} replacing the fetch reply on that host
//   fallback: host -> text body of "/?device=ios" ("*" for every host)
//   probeStatus: host -> HTTP status the probe paths answer with (200 when absent)

// The local address the request came in on (no port).
function hostName(req) {
  return String(req.host || '');
}

function base64Lines(text) {
  const encoded = Buffer.from(text, 'utf8').toString('base64');
  return encoded.replace(/.{1,76}/g, (line) => line + '\r\n');
}

export function register(app) {
  const state = (app.state.settings = {
    documents: new Map(),
    hostReplies: new Map(),
    fallback: new Map(),
    probeStatus: new Map(),
  });

  const probe = (req, body, contentType) => {
    const status = state.probeStatus.get(hostName(req)) ?? 200;
    return { status, body, contentType };
  };

  app.route('GET', '/brisvane/setting/1/:device', (req) => {
    const override = state.hostReplies.get(hostName(req));
    if (override) return { status: override.status ?? 200, json: override.json ?? {} };
    const document = state.documents.get(req.params.device);
    if (!document) return app.ok({ status: 0, msg: 'no setting for device' });
    const text = typeof document === 'string' ? document : JSON.stringify(document);
    return app.ok({ status: 1, value: Buffer.from(text, 'utf8').toString('base64') });
  });

  // The fallback hosts serve the Base64 of the document as plain text, in lines; without
  // "device" the root is a plain page (the connectivity probe's sites).
  app.route('GET', '/', (req) => {
    if (req.query.device === undefined) return probe(req, '<html><body>ok</body></html>', 'text/html');
    const body = state.fallback.get(hostName(req)) ?? state.fallback.get('*');
    if (body === undefined) return { status: 404, body: 'no such page', contentType: 'text/plain' };
    return { status: 200, body, contentType: 'text/plain' };
  });

  app.route('GET', '/user_service/v4/file/test', (req) => probe(req, '{"status":1}', 'application/json'));
  app.route('GET', '/test.txt', (req) => probe(req, 'ok', 'text/plain'));

  // {device?, document}: the document (object, or raw text) the fetch serves for the device.
  app.control('settings.setDocument', (args) => {
    state.documents.set(args.device ?? 'ios', args.document);
    return { ok: true };
  });
  // {host, status?, json?}: the fetch on that host answers so; without status and json the
  // override is removed.
  app.control('settings.setHostReply', (args) => {
    if (args.status === undefined && args.json === undefined) state.hostReplies.delete(args.host);
    else state.hostReplies.set(args.host, { status: args.status, json: args.json });
    return { ok: true };
  });
  // {host?, document? | body?}: what "/?device=ios" serves on that host ("*" or absent: every host).
  app.control('settings.setFallback', (args) => {
    const body = args.body !== undefined ? args.body : base64Lines(JSON.stringify(args.document));
    state.fallback.set(args.host ?? '*', body);
    return { ok: true };
  });
  // {host, status}: the probe paths on that host answer with the status.
  app.control('settings.setProbeStatus', (args) => {
    state.probeStatus.set(args.host, args.status);
    return { ok: true };
  });
}
