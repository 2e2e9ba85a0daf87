// The safe box (the service's "keeps"): kept messages with their zipped files, keeps made from
// files already uploaded for messages, copies back to message files, paging by keep id, deletion
// (one, a batch under the signed JWT form, all: each leaves a marker in the keep list for the
// account's other devices), file expiry, and the backup of the safe-box key.
// Every call but the batch delete names the user id in its path, which must be the token's own.

import { readFileSync, renameSync, writeFileSync } from 'node:fs';

const PAGE = 50;
const KEEP_FIELDS = ['global_id', 'chatroom_id', 'is_group', 'sender', 'type', 'msg', 'server_time', 'time_ms', 'hash_id', 'upload_key'];
const FILE_LIFETIME_MS = 30 * 24 * 3600 * 1000;
// Keep objects that announce deletions to the account's other devices: one item, everything up to a time.
const MARK_DELETED = 70;
const MARK_DELETED_BEFORE = 73;

function areaState(app) {
  if (!app.state.safebox) {
    app.state.safebox = {
      nextId: 1,
      nextKeepId: 1,
      keeps: new Map(), // user id -> Map(object id -> keep), in keep-id order; deletion markers included
      files: new Map(), // message file key -> {owner, expireTime, size, bytes?}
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
  const isMarker = (k) => k.type === MARK_DELETED || k.type === MARK_DELETED_BEFORE;
  const items = (userId) => [...keepsOf(userId).values()].filter((k) => !isMarker(k));
  const missing = (what) => app.ok({ status: 2, message: `${what} not found` });
  // A keep object as the service hands it out; the archive stays behind.
  const keepView = (k) => {
    const { bytes, fileKey, ...view } = k;
    return view;
  };
  const newKeep = (userId, fields, extra = {}) => {
    const now = Date.now();
    const keep = {
      keep_id: s().nextKeepId++,
      object_id: `keep-${s().nextId++}`,
      type: numberOrText(fields.type),
      msg: fields.msg ?? null,
      is_group: fields.is_group === undefined ? null : String(fields.is_group) === '1' || fields.is_group === true,
      size: extra.bytes ? extra.bytes.length : (extra.size ?? 0),
      create_time: fields.create_time ?? now,
      global_id: numberOrText(fields.global_id ?? 0),
      chatroom_id: numberOrText(fields.chatroom_id ?? 0),
      sender: fields.sender ?? null,
      server_time: numberOrText(fields.server_time ?? now),
      time_ms: numberOrText(fields.time_ms ?? now),
      hash_id: numberOrText(fields.hash_id ?? null),
      ...(fields.upload_key ? { upload_key: String(fields.upload_key) } : {}),
      ...extra,
    };
    keepsOf(userId).set(keep.object_id, keep);
    return keep;
  };
  const marker = (userId, type, fields) => {
    const now = Date.now();
    const keep = { keep_id: s().nextKeepId++, object_id: '', type, msg: null, is_group: null, size: 0, create_time: now, server_time: now, ...fields };
    keepsOf(userId).set(`marker-${keep.keep_id}`, keep);
    return keep;
  };
  // Removes an item and leaves a type-70 marker in its place for the other devices.
  const removeKeep = (userId, objectId) => {
    const keep = keepsOf(userId).get(objectId);
    if (!keep || isMarker(keep)) return false;
    keepsOf(userId).delete(objectId);
    marker(userId, MARK_DELETED, { object_id: objectId });
    return true;
  };
  const fieldsOf = (source) => {
    const fields = {};
    for (const name of KEEP_FIELDS) if (source[name] !== undefined) fields[name] = source[name];
    return fields;
  };
  // Items added in the safe box itself belong to no chat: they come without a room.
  const requiredMissing = (fields) => ['global_id', 'type'].find((f) => fields[f] === undefined);
  // With a backup on the server, an item must be encrypted under the backed-up key (31 refuses it).
  // Without one the emulator does not check.
  const keyRefused = (userId, fields) => {
    const backup = s().backups.get(userId);
    return !!backup && String(fields.hash_id ?? '') !== String(backup.hash_id);
  };
  // An upload tried again (its answer was lost): the item the service stored under the same upload
  // key and key id, while it holds it.
  const repeatOf = (userId, fields) => {
    if (!fields.upload_key) return null;
    return items(userId).find((k) => k.upload_key === String(fields.upload_key) && String(k.hash_id ?? '') === String(fields.hash_id ?? '')) ?? null;
  };
  // The next uploads whose answers are lost (safebox.loseReplies): stored, then no reply.
  let lose = { count: 0, hold: false };
  const lostWaiting = [];
  const answerOrLose = async (reply) => {
    if (lose.count <= 0) return reply;
    lose.count -= 1;
    if (lose.hold) await new Promise((resolve) => lostWaiting.push(resolve));
    return { drop: true };
  };

  // A message file the file store holds: one a test registered for the account, else one uploaded
  // through the storage for a message ("file/<key>" of its second generation, the key without
  // "@v2"), which any account that received its key may move into its safe box.
  const messageFile = (fileKey, userId) => {
    const own = s().files.get(fileKey);
    if (own) return own.owner === userId ? own : null;
    const stored = app.command('storage.object', { key: `file/${fileKey}` });
    if (!stored || stored.expired) return null;
    const bytes = Buffer.from(stored.base64, 'base64');
    return { owner: userId, expireTime: Date.now() + FILE_LIFETIME_MS, size: bytes.length, bytes };
  };

  // --- The control file of an emulator that reads no commands ---
  // scripts/emulator.sh starts the emulator without its command input. For tests of clients run
  // that way, the file DNMR_EMULATOR_SAFEBOX_FILE names holds {"backups": {user id: backup},
  // "holdKeep": boolean}, read at each safe-box request: its backups are set as "safebox.setBackup"
  // sets them whenever the file changed; while "holdKeep" is true each new keep upload waits,
  // unstored and unanswered, and once it is false the waiting uploads are dropped without a reply
  // (an upload lost on the way). After each request what the area holds is written beside it, to
  // "<file>.state": {"keeps": {user id: [keep objects, "archive": {size} or null]}, "held": the
  // uploads waiting}.
  const controlFile = process.env.DNMR_EMULATOR_SAFEBOX_FILE;
  let controlText = null;
  let control = {};
  let held = 0;
  const readControl = () => {
    if (!controlFile) return control;
    let text;
    try {
      text = readFileSync(controlFile, 'utf8');
    } catch {
      return control;
    }
    if (text === controlText) return control;
    controlText = text;
    try {
      control = JSON.parse(text) ?? {};
    } catch {
      control = {};
    }
    for (const [userId, backup] of Object.entries(control.backups ?? {})) s().backups.set(String(userId), { ...backup });
    return control;
  };
  const writeState = () => {
    if (!controlFile) return;
    const keeps = Object.fromEntries([...s().keeps.entries()].map(([uid, m]) => [uid, [...m.values()].map((k) => ({
      ...keepView(k), archive: k.bytes ? { size: k.bytes.length } : null, fileKey: k.fileKey ?? null,
    }))]));
    const temporary = `${controlFile}.state.tmp`;
    try {
      writeFileSync(temporary, JSON.stringify({ keeps, held }));
      renameSync(temporary, `${controlFile}.state`);
    } catch (e) {
      app.log('safebox state not written', e);
    }
  };
  const holdUpload = async () => {
    held += 1;
    writeState();
    while (readControl().holdKeep === true) await new Promise((resolve) => setTimeout(resolve, 100));
    held -= 1;
    return { drop: true };
  };
  // The area's routes read the control file first and write the state after.
  const route = (method, pattern, handler) => app.route(method, pattern, async (req, ...rest) => {
    readControl();
    try {
      return await handler(req, ...rest);
    } finally {
      writeState();
    }
  });

  route('POST', `${base}/keep`, byUser((req, userId) => {
    if (readControl().holdKeep === true) return holdUpload();
    if (!req.multipart) return app.fail(400, { status: 0, message: 'multipart body expected' });
    const texts = {};
    for (const p of req.multipart) if (!p.filename && p.name) texts[p.name] = p.data.toString('utf8');
    const fields = fieldsOf(texts);
    const absent = requiredMissing(fields);
    if (absent) return app.fail(400, { status: 0, message: `${absent} required` });
    if (keyRefused(userId, fields)) return app.ok({ status: 31, message: 'key refused' });
    const filePart = req.multipart.find((p) => p.name === 'keep_file' && p.filename);
    const keep = repeatOf(userId, fields) ?? newKeep(userId, fields, filePart ? { bytes: filePart.data, fileName: filePart.filename } : {});
    return answerOrLose(app.ok({ status: 1, keep: keepView(keep) }));
  }));

  route('PUT', `${base}/file2keep/:fileKey`, byUser((req, userId) => {
    const file = messageFile(req.params.fileKey, userId);
    if (!file) return missing('file');
    const fields = fieldsOf(req.form || {});
    const absent = requiredMissing(fields);
    if (absent) return app.fail(400, { status: 0, message: `${absent} required` });
    if (keyRefused(userId, fields)) return app.ok({ status: 31, message: 'key refused' });
    const keep = repeatOf(userId, fields) ?? newKeep(userId, fields, { fileKey: req.params.fileKey, size: file.size ?? 0, ...(file.bytes ? { bytes: file.bytes } : {}) });
    return answerOrLose(app.ok({ status: 1, keep: keepView(keep) }));
  }));

  route('PUT', `${base}/keep2file/:keepKey`, byUser((req, userId, account) => {
    if (!req.multipart) return app.fail(400, { status: 0, message: 'multipart body expected' });
    const keep = keepsOf(userId).get(req.params.keepKey);
    if (!keep || isMarker(keep)) return missing('keep');
    const image = req.multipart.find((p) => p.name === 'attach_file' && p.filename);
    // With an attachment the service also reads the plain token header.
    if (image && req.headers.token !== account.token) return app.fail(401, { status: 0, message: 'token header does not match' });
    const fileKey = `file-${s().nextId++}`;
    s().files.set(fileKey, { owner: userId, expireTime: Date.now() + FILE_LIFETIME_MS, size: keep.size ?? 0, bytes: keep.bytes, attach: image ? partInfo(image) : null, fromKeep: keep.object_id });
    // The copy and the attachment become message files of the storage, fetched like any other.
    if (keep.bytes) app.command('storage.put', { key: `file/${fileKey}`, base64: Buffer.from(keep.bytes).toString('base64') });
    const reply = { status: 1, object_id: fileKey };
    if (image) {
      const attachKey = `file-${s().nextId++}`;
      app.command('storage.put', { key: `file/${attachKey}`, base64: Buffer.from(image.data).toString('base64') });
      reply.attach_object_id = attachKey;
    }
    return app.ok(reply);
  }));

  route('GET', `${base}/fileExpire/:fileKey`, byUser((req, userId) => {
    const file = messageFile(req.params.fileKey, userId);
    if (!file) return missing('file');
    return app.ok({ status: 1, data: { fileKey: req.params.fileKey, expireTime: file.expireTime } });
  }));

  // Pages of 50 keep objects, deletion markers included, after the given keep id (0: from the start).
  route('GET', `${base}/keeplist/:afterKeepId`, byUser((req, userId) => {
    const after = Number(req.params.afterKeepId);
    if (!Number.isFinite(after)) return app.fail(400, { status: 0, message: 'keep id expected' });
    const page = [...keepsOf(userId).values()].filter((k) => k.keep_id > after).sort((a, b) => a.keep_id - b.keep_id).slice(0, PAGE);
    const backup = s().backups.get(userId);
    return app.ok({ status: 1, hash_id: backup ? backup.hash_id : null, keep: page.map(keepView) });
  }));

  // The stored archive itself, as raw bytes.
  route('GET', `${base}/keep/:keepKey`, byUser((req, userId) => {
    const keep = keepsOf(userId).get(req.params.keepKey);
    if (!keep || isMarker(keep)) return app.fail(404, { status: 2, message: 'keep not found' });
    return { status: 200, body: keep.bytes ?? Buffer.alloc(0), contentType: 'application/octet-stream' };
  }));

  route('DELETE', `${base}/keep/:keepKey`, byUser((req, userId) => {
    if (!removeKeep(userId, req.params.keepKey)) return missing('keep');
    return app.ok({ status: 1 });
  }));

  route('DELETE', `${base}/allkeep`, byUser((req, userId) => {
    const all = items(userId);
    for (const k of all) keepsOf(userId).delete(k.object_id);
    marker(userId, MARK_DELETED_BEFORE, {});
    return app.ok({ status: 1, data: { deleted: all.length } });
  }));

  route('GET', `${base}/keepsize`, byUser((req, userId) => {
    const all = items(userId);
    return app.ok({ status: 1, data: { count: all.length, size: all.reduce((n, k) => n + (k.size ?? 0), 0) } });
  }));

  // The batch delete is signed for the account name and authorized by the v5 JWT of that account.
  route('POST', '/api/v5/keep/delete/batch', (req) => {
    const signedName = app.auth.signed(req);
    const account = app.auth.jwt(req);
    if (String(signedName ?? '').toLowerCase() !== account.name) return app.fail(401, { status: 0, message: 'signature is not the JWT account\'s' });
    const keys = req.json?.keys;
    if (!Array.isArray(keys)) return app.fail(400, { status: 0, message: 'keys required' });
    const userId = String(account.userId);
    const deleted = keys.filter((k) => removeKeep(userId, String(k)));
    return app.ok({ status: 1, data: { deleted, failed: keys.filter((k) => !deleted.includes(k)) } });
  });

  // --- Backup of the safe-box key ---
  // The record's fields stand beside "status"; 800 says the server holds no backup.
  route('GET', `${base}/keepbackup/`, byUser((req, userId) => {
    const backup = s().backups.get(userId);
    if (!backup) return app.ok({ status: 800, message: 'no backup' });
    return app.ok({ status: 1, ...backup });
  }));

  route('POST', `${base}/keepbackup`, byUser((req, userId) => {
    const form = req.form || {};
    for (const f of ['encrypted_key', 'password_hash', 'hash_id']) if (form[f] === undefined) return app.fail(400, { status: 0, message: `${f} required` });
    if (s().backups.has(userId)) return app.ok({ status: 3, message: 'backup already on' });
    s().backups.set(userId, { encrypted_key: form.encrypted_key, password_hash: form.password_hash, hash_id: numberOrText(form.hash_id), last_create_time: numberOrText(form.last_create_time ?? null) });
    return app.ok({ status: 1 });
  }));

  route('DELETE', `${base}/keepbackup/`, byUser((req, userId) => {
    if (!s().backups.delete(userId)) return app.ok({ status: 2, message: 'no backup' });
    return app.ok({ status: 1 });
  }));

  route('PUT', `${base}/keepbackup/0`, byUser((req, userId) => {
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
  app.control('safebox.addFile', ({ fileKey, userId, size, base64 }) => {
    const bytes = base64 ? Buffer.from(base64, 'base64') : undefined;
    s().files.set(String(fileKey), { owner: String(userId), expireTime: Date.now() + FILE_LIFETIME_MS, size: bytes ? bytes.length : (size ?? 0), bytes });
    return true;
  });
  // Items as another device of the account stores them: {fields of a keep object, "base64": the archive}.
  app.control('safebox.addKeeps', ({ userId, keeps }) => keeps.map(({ base64, ...fields }) => {
    const keep = newKeep(String(userId), fields, base64 !== undefined ? { bytes: Buffer.from(base64, 'base64') } : {});
    return keepView(keep);
  }));
  // A deletion of everything stored up to the time, as another device announces it.
  app.control('safebox.markDeletedBefore', ({ userId, serverTime }) => keepView(marker(String(userId), MARK_DELETED_BEFORE, { server_time: serverTime })));
  app.control('safebox.deleteKeep', ({ userId, keepKey }) => removeKeep(String(userId), String(keepKey)));
  // A backup as the account's mobile device leaves it; omitted fields stay out of the reply.
  app.control('safebox.setBackup', ({ userId, backup }) => {
    s().backups.set(String(userId), { ...backup });
    return true;
  });
  app.control('safebox.removeBackup', ({ userId }) => s().backups.delete(String(userId)));
  // The next `count` keep uploads (new or repeated) are stored and their answers lost: the
  // connection closes without a reply, at once, or with `hold` once safebox.releaseLost comes (a
  // client stopped meanwhile never hears of its upload). releaseLost answers how many waited.
  app.control('safebox.loseReplies', ({ count = 1, hold = false }) => {
    lose = { count: Number(count), hold: hold === true };
    return true;
  });
  app.control('safebox.releaseLost', () => {
    const waiting = lostWaiting.splice(0);
    for (const resolve of waiting) resolve();
    return waiting.length;
  });
  app.control('safebox.state', () => ({
    keeps: Object.fromEntries([...s().keeps.entries()].map(([uid, m]) => [uid, [...m.values()].map((k) => ({ ...keepView(k), fileKey: k.fileKey ?? null, base64: k.bytes ? k.bytes.toString('base64') : null }))])),
    files: Object.fromEntries([...s().files.entries()].map(([key, { bytes, ...f }]) => [key, f])),
    backups: Object.fromEntries(s().backups),
  }));
}
