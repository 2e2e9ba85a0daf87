// The safe box (the service's "keeps"): kept messages with their zipped files, keeps made from
// files already uploaded for messages, copies back to message files, paging, deletion (one, a
// batch under the signed JWT form, all), file expiry, and the backup of the safe-box key.
// Every call but the batch delete names the user id in its path, which must be the token's own.

const PAGE = 20;
const KEEP_FIELDS = ['global_id', 'chatroom_id', 'is_group', 'sender', 'type', 'msg', 'server_time', 'time_ms', 'hash_id'];
const FILE_LIFETIME_MS = 30 * 24 * 3600 * 1000;

function areaState(app) {
  if (!app.state.safebox) {
    app.state.safebox = {
      nextId: 1,
      keeps: new Map(), // user id -> Map(keep key -> keep), in insertion order
      files: new Map(), // message file key -> {owner, expireTime, size}
      backups: new Map(), // user id -> {encrypted_key, password_hash, hash_id, last_create_time}
    };
  }
  return app.state.safebox;
}

// Form values arrive as text; the backup's id and time are numbers in the service's replies.
const numberOrText = (v) => (typeof v === 'string' && /^-?\d+$/.test(v) ? Number(v) : v);

const partInfo = (p) => ({ name: p.name, filename: p.filename ?? null, contentType: p.contentType ?? null, size: p.data.length, base64: p.data.toString('base64') });

export function register(app) {
  const s = () => areaState(app);
  const base = '/user_service/v2/:userId';

  const byUser = (handler) => (req) => {
    const account = app.auth.token(req);
    if (String(account.userId) !== req.params.userId) return app.fail(401, { status: 0, message: 'token does not belong to this user' });
    return handler(req, String(account.userId), account);
  };
  const keepsOf = (userId) => {
    if (!s().keeps.has(userId)) s().keeps.set(userId, new Map());
    return s().keeps.get(userId);
  };
  const missing = (what) => app.ok({ status: 2, message: `${what} not found` });
  const keepView = (k) => ({ keepKey: k.key, ...k.fields, file: k.file ? { filename: k.file.filename, size: k.file.size } : null, fileKey: k.fileKey ?? null, createTime: k.createTime });
  const newKeep = (userId, fields, extra) => {
    const keep = { key: `keep-${s().nextId++}`, fields, createTime: Date.now(), ...extra };
    keepsOf(userId).set(keep.key, keep);
    return keep;
  };
  const fieldsOf = (source) => {
    const fields = {};
    for (const name of KEEP_FIELDS) if (source[name] !== undefined) fields[name] = source[name];
    return fields;
  };
  const requiredMissing = (fields) => ['global_id', 'chatroom_id', 'type'].find((f) => fields[f] === undefined);

  app.route('POST', `${base}/keep`, byUser((req, userId) => {
    if (!req.multipart) return app.fail(400, { status: 0, message: 'multipart body expected' });
    const texts = {};
    for (const p of req.multipart) if (!p.filename && p.name) texts[p.name] = p.data.toString('utf8');
    const fields = fieldsOf(texts);
    const absent = requiredMissing(fields);
    if (absent) return app.fail(400, { status: 0, message: `${absent} required` });
    const filePart = req.multipart.find((p) => p.name === 'keep_file' && p.filename);
    const keep = newKeep(userId, fields, { file: filePart ? partInfo(filePart) : null });
    return app.ok({ status: 1, data: keepView(keep) });
  }));

  app.route('PUT', `${base}/file2keep/:fileKey`, byUser((req, userId) => {
    const file = s().files.get(req.params.fileKey);
    if (!file || file.owner !== userId) return missing('file');
    const fields = fieldsOf(req.form || {});
    const absent = requiredMissing(fields);
    if (absent) return app.fail(400, { status: 0, message: `${absent} required` });
    const keep = newKeep(userId, fields, { fileKey: req.params.fileKey });
    return app.ok({ status: 1, data: keepView(keep) });
  }));

  app.route('PUT', `${base}/keep2file/:keepKey`, byUser((req, userId, account) => {
    if (!req.multipart) return app.fail(400, { status: 0, message: 'multipart body expected' });
    const keep = keepsOf(userId).get(req.params.keepKey);
    if (!keep) return missing('keep');
    const image = req.multipart.find((p) => p.name === 'attach_file' && p.filename);
    // With an attachment the service also reads the plain token header.
    if (image && req.headers.token !== account.token) return app.fail(401, { status: 0, message: 'token header does not match' });
    const fileKey = `file-${s().nextId++}`;
    s().files.set(fileKey, { owner: userId, expireTime: Date.now() + FILE_LIFETIME_MS, size: keep.file?.size ?? 0, attach: image ? partInfo(image) : null, fromKeep: keep.key });
    return app.ok({ status: 1, data: { fileKey, attached: !!image } });
  }));

  app.route('GET', `${base}/fileExpire/:fileKey`, byUser((req, userId) => {
    const file = s().files.get(req.params.fileKey);
    if (!file || file.owner !== userId) return missing('file');
    return app.ok({ status: 1, data: { fileKey: req.params.fileKey, expireTime: file.expireTime } });
  }));

  app.route('GET', `${base}/keeplist/:afterKeepId`, byUser((req, userId) => {
    const all = [...keepsOf(userId).values()];
    const after = req.params.afterKeepId;
    let from = 0;
    if (after !== '0') {
      const at = all.findIndex((k) => k.key === after);
      if (at < 0) return missing('keep');
      from = at + 1;
    }
    const page = all.slice(from, from + PAGE);
    return app.ok({ status: 1, data: page.map(keepView), hasMore: from + PAGE < all.length });
  }));

  app.route('GET', `${base}/keep/:keepKey`, byUser((req, userId) => {
    const keep = keepsOf(userId).get(req.params.keepKey);
    if (!keep) return missing('keep');
    return app.ok({ status: 1, data: keepView(keep) });
  }));

  app.route('DELETE', `${base}/keep/:keepKey`, byUser((req, userId) => {
    if (!keepsOf(userId).delete(req.params.keepKey)) return missing('keep');
    return app.ok({ status: 1 });
  }));

  app.route('DELETE', `${base}/allkeep`, byUser((req, userId) => {
    const count = keepsOf(userId).size;
    keepsOf(userId).clear();
    return app.ok({ status: 1, data: { deleted: count } });
  }));

  app.route('GET', `${base}/keepsize`, byUser((req, userId) => {
    const keeps = [...keepsOf(userId).values()];
    return app.ok({ status: 1, data: { count: keeps.length, size: keeps.reduce((n, k) => n + (k.file?.size ?? 0), 0) } });
  }));

  // The batch delete is signed for the account name and authorized by the v5 JWT of that account.
  app.route('POST', '/api/v5/keep/delete/batch', (req) => {
    const signedName = app.auth.signed(req);
    const account = app.auth.jwt(req);
    if (String(signedName ?? '').toLowerCase() !== account.name) return app.fail(401, { status: 0, message: 'signature is not the JWT account\'s' });
    const keys = req.json?.keys;
    if (!Array.isArray(keys)) return app.fail(400, { status: 0, message: 'keys required' });
    const keeps = keepsOf(String(account.userId));
    const deleted = keys.filter((k) => keeps.delete(String(k)));
    return app.ok({ status: 1, data: { deleted, failed: keys.filter((k) => !deleted.includes(k)) } });
  });

  // --- Backup of the safe-box key ---
  // The record's fields stand beside "status"; 800 says the server holds no backup.
  app.route('GET', `${base}/keepbackup/`, byUser((req, userId) => {
    const backup = s().backups.get(userId);
    if (!backup) return app.ok({ status: 800, message: 'no backup' });
    return app.ok({ status: 1, ...backup });
  }));

  app.route('POST', `${base}/keepbackup`, byUser((req, userId) => {
    const form = req.form || {};
    for (const f of ['encrypted_key', 'password_hash', 'hash_id']) if (form[f] === undefined) return app.fail(400, { status: 0, message: `${f} required` });
    if (s().backups.has(userId)) return app.ok({ status: 3, message: 'backup already on' });
    s().backups.set(userId, { encrypted_key: form.encrypted_key, password_hash: form.password_hash, hash_id: numberOrText(form.hash_id), last_create_time: numberOrText(form.last_create_time ?? null) });
    return app.ok({ status: 1 });
  }));

  app.route('DELETE', `${base}/keepbackup/`, byUser((req, userId) => {
    if (!s().backups.delete(userId)) return app.ok({ status: 2, message: 'no backup' });
    return app.ok({ status: 1 });
  }));

  app.route('PUT', `${base}/keepbackup/0`, byUser((req, userId) => {
    const form = req.form || {};
    const backup = s().backups.get(userId);
    if (!backup) return app.ok({ status: 2, message: 'no backup' });
    for (const f of ['encrypted_key', 'old_password_hash', 'new_password_hash']) if (form[f] === undefined) return app.fail(400, { status: 0, message: `${f} required` });
    if (form.old_password_hash !== backup.password_hash) return app.ok({ status: 4, message: 'old password does not match' });
    backup.encrypted_key = form.encrypted_key;
    backup.password_hash = form.new_password_hash;
    if (form.hash_id !== undefined) backup.hash_id = numberOrText(form.hash_id);
    return app.ok({ status: 1 });
  }));

  // --- Test commands ---
  app.control('safebox.addFile', ({ fileKey, userId, size }) => {
    s().files.set(String(fileKey), { owner: String(userId), expireTime: Date.now() + FILE_LIFETIME_MS, size: size ?? 0 });
    return true;
  });
  // A backup as the account's mobile device leaves it; omitted fields stay out of the reply.
  app.control('safebox.setBackup', ({ userId, backup }) => {
    s().backups.set(String(userId), { ...backup });
    return true;
  });
  app.control('safebox.removeBackup', ({ userId }) => s().backups.delete(String(userId)));
  app.control('safebox.state', () => ({
    keeps: Object.fromEntries([...s().keeps.entries()].map(([uid, m]) => [uid, [...m.values()]])),
    files: Object.fromEntries(s().files),
    backups: Object.fromEntries(s().backups),
  }));
}
