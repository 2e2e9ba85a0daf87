// The file storage behind presigned forms: both generations of stored objects, kept in memory.
//
// Uploads: POST "/" of a multipart form made from a presigned entry (fileserver.mjs asks
// "storage.form" for each). The storage checks the form as the real one does: the signature over
// the policy, the policy's expiry and conditions (key, content-length-range), that every field is
// covered by the policy, and that the part "file" comes last; it answers 204 on success.
// Downloads: GET "/file/<name>" reads the v2 object "file/<name>"; "/brisvane_file/<key>",
// "/user_photo/<key>" and "/chatroom_photo/<key>" read first-generation objects stored under
// "<folder>/<key>"; "/kanban/<rest>" and "/schedule/<rest>" read the v2 object of that whole key
// (card attachments, scheduled media; the latter also under "/brisvane_file/schedule/<rest>"). A
// missing object answers 404, an expired one 403.
import { createHmac, randomBytes, timingSafeEqual } from 'node:crypto';
import { readFileSync, renameSync, writeFileSync } from 'node:fs';

const kDefaultMaxBytes = 200 * 1024 * 1024;
const kFormLifetimeMs = 60 * 60 * 1000;
const kBucket = 'dnmr-emulated';
const kFirstGenerationFolders = ['brisvane_file', 'user_photo', 'chatroom_photo'];
// Fields the policy need not name.
const kUncoveredFields = new Set(['policy', 'x-amz-signature', 'file']);

function areaState(app) {
  if (!app.state.storage) {
    app.state.storage = {
      secret: randomBytes(32),
      v2: new Map(), // key -> {data, contentType, filename, expired}
      v1: new Map(), // "<folder>/<key>" -> {data, contentType, filename, expired}
      expiredForms: new Set(), // keys whose forms were expired by a test
      failing: new Map(), // host -> status (0: drop the connection)
      answers: null, // while uploads' answers are held or dropped: {dropping, waiting, ended, drop}
      log: [], // {host, method, path, key, status, fields, filename, contentType, size}
    };
  }
  return app.state.storage;
}

const sign = (s, policy) => createHmac('sha256', s.secret).update(policy).digest('hex');

function amzDate(date) {
  return date.toISOString().replace(/[-:]/g, '').replace(/\.\d{3}/, '');
}

function xmlError(status, code, message) {
  return { status, body: `<?xml version="1.0" encoding="UTF-8"?><Error><Code>${code}</Code><Message>${message}</Message></Error>`,
    contentType: 'application/xml', problem: `${code}: ${message}` };
}

// Checks one condition of the policy against the form; answers an error text or null.
function conditionProblem(condition, fields, size) {
  if (Array.isArray(condition)) {
    const [op, a, b] = condition;
    if (op === 'content-length-range') return size < a || size > b ? `size ${size} outside ${a}-${b}` : null;
    const name = String(a).replace(/^\$/, '').toLowerCase();
    const value = fields.get(name);
    if (op === 'eq') return value === b ? null : `${name} must equal ${b}`;
    if (op === 'starts-with') return typeof value === 'string' && value.startsWith(b) ? null : `${name} must start with ${b}`;
    return `unknown condition ${op}`;
  }
  for (const [name, expected] of Object.entries(condition)) {
    if (fields.get(name.toLowerCase()) !== expected) return `${name} must equal ${expected}`;
  }
  return null;
}

function coveredNames(conditions) {
  const names = new Set();
  for (const c of conditions) {
    if (Array.isArray(c)) {
      if (c[0] !== 'content-length-range') names.add(String(c[1]).replace(/^\$/, '').toLowerCase());
    } else {
      Object.keys(c).forEach((k) => names.add(k.toLowerCase()));
    }
  }
  return names;
}

export function register(app) {
  const s = () => areaState(app);

  const makeForm = (host, key, maxBytes = kDefaultMaxBytes) => {
    const now = new Date();
    const credential = `emulated/${amzDate(now).slice(0, 8)}/local/s3/aws4_request`;
    const date = amzDate(now);
    const policy = Buffer.from(JSON.stringify({
      expiration: new Date(now.getTime() + kFormLifetimeMs).toISOString(),
      conditions: [
        { bucket: kBucket },
        ['eq', '$key', key],
        ['content-length-range', 1, maxBytes],
        { 'x-amz-algorithm': 'AWS4-HMAC-SHA256' },
        { 'x-amz-credential': credential },
        { 'x-amz-date': date },
      ],
    })).toString('base64');
    // Mixed-case names as storage SDKs hand them out.
    return {
      url: `https://${host}:${app.port}/`,
      fields: {
        key,
        bucket: kBucket,
        'X-Amz-Algorithm': 'AWS4-HMAC-SHA256',
        'X-Amz-Credential': credential,
        'X-Amz-Date': date,
        Policy: policy,
        'X-Amz-Signature': sign(s(), policy),
      },
    };
  };

  // A failing host answers every storage request with its status, or drops it.
  const failure = (req) => {
    if (!s().failing.has(req.host)) return null;
    const status = s().failing.get(req.host);
    return status ? xmlError(status, 'ServiceUnavailable', 'host made to fail') : { drop: true };
  };

  const logged = (req, entry, reply) => {
    s().log.push({ host: req.host, method: req.method, path: req.path, status: reply.drop ? 0 : reply.status, ...entry,
      ...(reply.problem ? { problem: reply.problem } : {}) });
    return reply;
  };

  const upload = (req) => {
    const parts = req.multipart || [];
    const entry = { fields: parts.filter((p) => p.name !== 'file').map((p) => p.name) };
    const failed = failure(req);
    if (failed) return logged(req, entry, failed);
    const fileAt = parts.findIndex((p) => p.name === 'file');
    if (fileAt < 0) return logged(req, entry, xmlError(400, 'InvalidArgument', 'POST requires exactly one file upload per request'));
    if (fileAt !== parts.length - 1) return logged(req, entry, xmlError(400, 'InvalidArgument', 'the file must be the last part'));
    const fields = new Map();
    for (const p of parts.slice(0, fileAt)) {
      const name = String(p.name ?? '').toLowerCase();
      if (!name || p.filename !== undefined) return logged(req, entry, xmlError(400, 'InvalidArgument', `field ${name} is not a plain field`));
      if (fields.has(name)) return logged(req, entry, xmlError(400, 'InvalidArgument', `field ${name} given twice`));
      fields.set(name, p.data.toString('utf8'));
    }
    const file = parts[fileAt];
    Object.assign(entry, { key: fields.get('key') ?? null, filename: file.filename ?? null, contentType: file.contentType ?? null, size: file.data.length });

    const policy = fields.get('policy');
    const signature = fields.get('x-amz-signature');
    if (!policy || !signature || !fields.get('key')) return logged(req, entry, xmlError(400, 'InvalidArgument', 'key, Policy and X-Amz-Signature are required'));
    const expected = Buffer.from(sign(s(), policy));
    const given = Buffer.from(signature);
    if (expected.length !== given.length || !timingSafeEqual(expected, given)) {
      return logged(req, entry, xmlError(403, 'SignatureDoesNotMatch', 'signature does not match'));
    }
    let decoded;
    try { decoded = JSON.parse(Buffer.from(policy, 'base64').toString('utf8')); } catch { decoded = null; }
    if (!decoded || !Array.isArray(decoded.conditions)) return logged(req, entry, xmlError(400, 'InvalidPolicyDocument', 'policy unreadable'));
    if (Date.parse(decoded.expiration) < Date.now() || s().expiredForms.has(fields.get('key'))) {
      return logged(req, entry, xmlError(403, 'AccessDenied', 'Invalid according to Policy: Policy expired'));
    }
    for (const condition of decoded.conditions) {
      const problem = conditionProblem(condition, fields, file.data.length);
      if (problem) {
        const tooLarge = Array.isArray(condition) && condition[0] === 'content-length-range';
        return logged(req, entry, tooLarge ? xmlError(400, file.data.length > condition[2] ? 'EntityTooLarge' : 'EntityTooSmall', problem)
          : xmlError(403, 'AccessDenied', `Invalid according to Policy: ${problem}`));
      }
    }
    const covered = coveredNames(decoded.conditions);
    for (const name of fields.keys()) {
      if (!kUncoveredFields.has(name) && !name.startsWith('x-ignore-') && !covered.has(name)) {
        return logged(req, entry, xmlError(403, 'AccessDenied', `Invalid according to Policy: Extra input fields: ${name}`));
      }
    }
    s().v2.set(fields.get('key'), { data: file.data, contentType: file.contentType ?? null, filename: file.filename ?? null, expired: false });
    return logged(req, entry, { status: 204, body: '' });
  };

  const download = (req, generation, key) => {
    const entry = { key, generation };
    const failed = failure(req);
    if (failed) return logged(req, entry, failed);
    const object = s()[generation].get(key);
    if (!object) return logged(req, entry, xmlError(404, 'NoSuchKey', 'The specified key does not exist.'));
    if (object.expired) return logged(req, entry, xmlError(403, 'AccessDenied', 'Request has expired'));
    return logged(req, entry, { status: 200, body: object.data, contentType: object.contentType || 'application/octet-stream' });
  };

  // --- The control file of an emulator that reads no commands ---
  // For tests of clients started by scripts/emulator.sh: the file DNMR_EMULATOR_POSTS_FILE names
  // holds {"holdNoteUploads": boolean}, read at each upload. While it is true each upload of a
  // pending post's file (a key in the folder "note/") waits, unstored and unanswered; once it is
  // false the waiting uploads are dropped without a reply (an upload lost on the way). The number
  // waiting is written beside it, to "<file>.state": {"held": n}.
  const postsControlFile = process.env.DNMR_EMULATOR_POSTS_FILE;
  let heldNoteUploads = 0;
  const holdingNoteUploads = () => {
    try {
      return JSON.parse(readFileSync(postsControlFile, 'utf8'))?.holdNoteUploads === true;
    } catch {
      return false;
    }
  };
  // Writes {"held": n} beside a control file, to "<file>.state".
  const writeHeldCount = (controlFile, held) => {
    const temporary = `${controlFile}.state.tmp`;
    try {
      writeFileSync(temporary, JSON.stringify({ held }));
      renameSync(temporary, `${controlFile}.state`);
    } catch (e) {
      app.log('upload hold state not written', controlFile, e);
    }
  };
  const writeHeld = () => writeHeldCount(postsControlFile, heldNoteUploads);
  // The key field of an upload's form, or an empty text.
  const formKeyOf = (req) => {
    const key = (req.multipart || []).find((p) => String(p.name ?? '').toLowerCase() === 'key' && p.filename === undefined);
    return key ? key.data.toString('utf8') : '';
  };
  const noteUpload = (req) => formKeyOf(req).startsWith('note/');
  const holdNoteUpload = async () => {
    heldNoteUploads += 1;
    writeHeld();
    while (holdingNoteUploads()) await new Promise((resolve) => setTimeout(resolve, 100));
    heldNoteUploads -= 1;
    writeHeld();
    return { drop: true };
  };

  // The same for the answers of every upload: DNMR_EMULATOR_STORAGE_FILE names a JSON file
  // {"holdAnswers": boolean}, read at each upload. While it is true each upload is stored but its
  // answer waits; once it is false the waiting answers are dropped (the connection closes without
  // one), and so are those of every later upload of the same form: only a fresh form is answered.
  // The number waiting is written to "<file>.state": {"held": n}.
  const storageControlFile = process.env.DNMR_EMULATOR_STORAGE_FILE;
  let answersHeldByFile = 0;
  const lostAnswerKeys = new Set();
  const holdingAnswersByFile = () => {
    try {
      return JSON.parse(readFileSync(storageControlFile, 'utf8'))?.holdAnswers === true;
    } catch {
      return false;
    }
  };

  // While answers are held, an upload is stored as always but its answer waits; once they are
  // dropped, the connection closes without one (an answer lost on the way back).
  const answered = async (req) => {
    const reply = upload(req);
    const formKey = formKeyOf(req);
    if (lostAnswerKeys.has(formKey)) return { drop: true };
    if (storageControlFile && holdingAnswersByFile()) {
      lostAnswerKeys.add(formKey);
      writeHeldCount(storageControlFile, ++answersHeldByFile);
      while (holdingAnswersByFile()) await new Promise((resolve) => setTimeout(resolve, 100));
      writeHeldCount(storageControlFile, --answersHeldByFile);
      return { drop: true };
    }
    const held = s().answers;
    if (!held) return reply;
    if (!held.dropping) {
      held.waiting += 1;
      await held.ended;
      held.waiting -= 1;
    }
    return { drop: true };
  };
  app.route('POST', '/', (req) => (postsControlFile && noteUpload(req) && holdingNoteUploads() ? holdNoteUpload() : answered(req)));
  app.route('GET', /^\/file\/(?<name>[^?]+)$/, (req) => download(req, 'v2', `file/${decodeURIComponent(req.params.name)}`));
  // Card attachments and covers are read by their whole object key ("kanban/<user>/<id>").
  app.route('GET', /^\/(?<key>kanban\/[^?]+)$/, (req) => download(req, 'v2', decodeURIComponent(req.params.key)));
  // Media of scheduled messages: the sender reads a pending one at the root by its whole key
  // ("schedule/<name>"); once delivered, recipients read the same key under the first-generation
  // folder, since it carries no "@v2".
  app.route('GET', /^\/(?<key>schedule\/[^?]+)$/, (req) => download(req, 'v2', decodeURIComponent(req.params.key)));
  app.route('GET', /^\/brisvane_file\/(?<key>schedule\/[^?]+)$/, (req) => {
    const key = decodeURIComponent(req.params.key);
    const firstGeneration = `brisvane_file/${key}`;
    return s().v1.has(firstGeneration) ? download(req, 'v1', firstGeneration) : download(req, 'v2', key);
  });
  app.route('GET', new RegExp(`^/(?<folder>${kFirstGenerationFolders.join('|')})/(?<key>[^?]+)$`),
    (req) => download(req, 'v1', `${req.params.folder}/${decodeURIComponent(req.params.key)}`));

  // --- Test commands ---
  const objectKey = ({ key, generation = 'v2', folder = 'brisvane_file' }) =>
    (generation === 'v1' ? { map: s().v1, key: `${folder}/${key}` } : { map: s().v2, key: String(key) });

  // A signed presigned entry {url, fields} for a key: {key, host?, maxBytes?}.
  app.control('storage.form', ({ key, host, maxBytes }) => makeForm(host || app.hosts[0], String(key), maxBytes ?? kDefaultMaxBytes));
  // A stored object {base64, contentType, filename, expired} or null: {key, generation? ("v2" or
  // "v1"), folder? (v1 only, "brisvane_file" by default)}.
  app.control('storage.object', (args) => {
    const { map, key } = objectKey(args);
    const o = map.get(key);
    return o ? { base64: o.data.toString('base64'), contentType: o.contentType, filename: o.filename, expired: o.expired } : null;
  });
  // Stores an object as if uploaded earlier: {key, base64, generation?, folder?, contentType?}.
  app.control('storage.put', (args) => {
    const { map, key } = objectKey(args);
    map.set(key, { data: Buffer.from(args.base64 || '', 'base64'), contentType: args.contentType ?? null, filename: null, expired: false });
    return true;
  });
  // Copies a v2 object to a new key, as the file server's forward does: {from, to}; false when
  // there is nothing stored under `from`.
  app.control('storage.copy', ({ from, to }) => {
    const o = s().v2.get(String(from));
    if (!o) return false;
    s().v2.set(String(to), { ...o, data: Buffer.from(o.data), expired: false });
    return true;
  });
  // Expires an object (downloads answer 403) and the form of the key, if any (its POST answers 403):
  // {key, generation?, folder?}.
  app.control('storage.expire', (args) => {
    const { map, key } = objectKey(args);
    const o = map.get(key);
    if (o) o.expired = true;
    s().expiredForms.add(String(args.key));
    return true;
  });
  // Makes a host's storage requests fail: {host, status? (503; 0 drops the connection)}.
  app.control('storage.failHost', ({ host, status = 503 }) => { s().failing.set(String(host), Number(status)); return true; });
  app.control('storage.restoreHost', ({ host }) => s().failing.delete(String(host)));
  // Holds the answers of the uploads from now on (each is stored first).
  const holdAnswers = () => {
    if (!s().answers) {
      let drop;
      const ended = new Promise((resolve) => { drop = resolve; });
      s().answers = { dropping: false, waiting: 0, ended, drop };
    }
    return s().answers;
  };
  app.control('storage.holdAnswers', () => { holdAnswers(); return true; });
  // The number of uploads whose answers wait.
  app.control('storage.heldAnswers', () => s().answers?.waiting ?? 0);
  // The waiting answers, and those of every upload until storage.answerAgain, are dropped: the
  // connection closes without an answer (the file stays stored); how many waited.
  app.control('storage.dropAnswers', () => {
    const held = holdAnswers();
    held.dropping = true;
    held.drop();
    return held.waiting;
  });
  // Uploads are answered again; answers still held are dropped.
  app.control('storage.answerAgain', () => {
    s().answers?.drop();
    s().answers = null;
    return true;
  });
  // The storage requests answered so far, oldest first.
  app.control('storage.log', () => s().log);
}
