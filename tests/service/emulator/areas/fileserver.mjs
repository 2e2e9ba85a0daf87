// The file server and file links: presigned upload forms for the storage (storage.mjs checks
// them and keeps what is uploaded), copies of stored message files, group photos and background
// images, log archives and the user's feedback.
// Uploads are multipart forms; the emulator keeps every part it stored (name, file name, content
// type, bytes) for the tests.
import { randomUUID } from 'node:crypto';

function areaState(app) {
  if (!app.state.fileserver) {
    app.state.fileserver = {
      objects: new Set(), // storage keys that exist
      presigned: [], // {account, folder, keys}
      copies: [], // {account, files, copied, failedList}
      groupPhotos: new Map(), // chatroom id -> {key, account, size}
      backgrounds: new Map(), // chatroom id -> {key, account, size}
      deletedPhotos: [], // {chatroom, account, anonymous}
      logs: [], // {fileName, partName, filename, contentType, size, data (Base64)}
      feedback: [], // {account, parts: [{name, filename, contentType, size}], fileNames}
    };
  }
  return app.state.fileserver;
}

function bodyOf(req) {
  return req.json && typeof req.json === 'object' && !Array.isArray(req.json) ? req.json : {};
}

const partInfo = (p) => ({ name: p.name, filename: p.filename ?? null, contentType: p.contentType ?? null, size: p.data.length });

export function register(app) {
  const s = () => areaState(app);

  // The file server's calls repeat the account name (and some the plain login token) in headers.
  const fileServerUser = (req, { plainToken }) => {
    const account = app.auth.token(req);
    if (String(req.headers.user_name ?? '').toLowerCase() !== account.name || (plainToken && req.headers.token !== account.token)) {
      return { refused: app.fail(401, { status: 0, message: 'headers do not match the token' }) };
    }
    return { account };
  };
  const chatroomHeader = (req) => {
    const value = req.headers.chatroom;
    return /^-?[0-9]+$/.test(value ?? '') ? value : null;
  };
  const uploadedFile = (req) => (req.multipart || []).find((p) => p.name === 'upload_file' && p.data.length > 0);

  // --- File links ---
  app.route('GET', '/user_service/v3/:folder/presigned/:userId', (req) => {
    const account = app.auth.token(req);
    if (String(account.userId) !== req.params.userId) return app.fail(401, { status: 0, message: 'token does not belong to this user' });
    const num = Number(req.query.num);
    if (!Number.isInteger(num) || num < 1 || num > 100) return app.fail(400, { status: 0, message: 'num must be 1 to 100' });
    const folder = req.params.folder;
    // Each entry is a signed form of the storage (storage.mjs) for a key of its own.
    const keys = Array.from({ length: num }, () => `${folder}/${randomUUID()}`);
    const data = keys.map((key) => app.command('storage.form', { key, host: req.host }));
    keys.forEach((k) => s().objects.add(k));
    s().presigned.push({ account: account.name, folder, keys });
    return app.ok({ status: 1, data });
  });

  app.route('POST', '/user_service/v2/fileforward/:account', (req) => {
    const account = app.auth.token(req);
    if (account.name !== String(req.params.account).toLowerCase()) return app.fail(401, { status: 0, message: 'token does not belong to this account' });
    const { files } = bodyOf(req);
    if (!Array.isArray(files)) return app.fail(400, { status: 0, message: 'files missing' });
    // Clients send v2 keys as stored (without the "file/" folder of the presigned form).
    // Each copy is a new stored object under a key of its own, with the bytes of the original.
    const stored = (k) => app.command('storage.object', { key: `file/${k}` }) !== null;
    const known = (k) => s().objects.has(k) || s().objects.has(`file/${k}`) || stored(k);
    const failedList = files.filter((k) => !known(k));
    const copied = files.filter(known).map((k) => {
      const copy = `${k}-copy-${randomUUID()}`;
      s().objects.add(copy);
      app.command('storage.copy', { from: `file/${k}`, to: `file/${copy}` });
      return { from: k, key: copy };
    });
    s().copies.push({ account: account.name, files, copied, failedList });
    return app.ok({ status: 1, copied, failedList });
  });

  // --- Group photo and background ---
  const chatroomService = '/RuvFileServer/dunmar/chatroom_service';

  app.route('POST', `${chatroomService}/photo_upload`, (req) => {
    const { account, refused } = fileServerUser(req, { plainToken: true });
    if (refused) return refused;
    const chatroom = chatroomHeader(req);
    if (!chatroom || req.headers.file_type !== '1') return app.fail(400, { status: 0, message: 'chatroom or file type missing' });
    const part = uploadedFile(req);
    if (!part) return app.fail(400, { status: 0, message: 'upload_file missing' });
    const key = `group-photo-${randomUUID()}`;
    s().groupPhotos.set(chatroom, { key, account: account.name, ...partInfo(part) });
    return app.ok({ status: 1, key });
  });

  app.route('POST', `${chatroomService}/info/background/image`, (req) => {
    const { account, refused } = fileServerUser(req, { plainToken: false });
    if (refused) return refused;
    const chatroom = chatroomHeader(req);
    if (!chatroom) return app.fail(400, { status: 0, message: 'chatroom missing' });
    const part = uploadedFile(req);
    if (!part) return app.fail(400, { status: 0, message: 'upload_file missing' });
    const key = `background-${randomUUID()}`;
    s().backgrounds.set(chatroom, { key, account: account.name, ...partInfo(part) });
    return app.ok({ status: 1, key });
  });

  app.route('DELETE', `${chatroomService}/info/background/image`, (req) => {
    const { refused } = fileServerUser(req, { plainToken: false });
    if (refused) return refused;
    const chatroom = chatroomHeader(req);
    if (!chatroom) return app.fail(400, { status: 0, message: 'chatroom missing' });
    if (!s().backgrounds.delete(chatroom)) return app.ok({ status: 2, message: 'no background' });
    return app.ok({ status: 1 });
  });

  app.route('POST', `${chatroomService}/photo_delete`, (req) => {
    const { account, refused } = fileServerUser(req, { plainToken: true });
    if (refused) return refused;
    const chatroom = chatroomHeader(req);
    if (!chatroom) return app.fail(400, { status: 0, message: 'chatroom missing' });
    const anonymous = req.headers['anonymous-chatroom'];
    if (anonymous !== undefined && anonymous !== chatroom) return app.fail(400, { status: 0, message: 'anonymous-chatroom differs' });
    s().groupPhotos.delete(chatroom);
    s().deletedPhotos.push({ chatroom, account: account.name, anonymous: anonymous !== undefined });
    return app.ok({ status: 1 });
  });

  // --- Log archives and feedback ---
  app.route('POST', '/RuvFileServer/dunmar/user_service/log_upload', (req) => {
    const fileName = req.headers.file_name;
    const part = uploadedFile(req);
    if (!fileName || !part) return app.fail(400, { status: 0, message: 'file_name or upload_file missing' });
    s().logs.push({ fileName, partName: part.name, filename: part.filename ?? null, contentType: part.contentType ?? null,
      size: part.data.length, data: part.data.toString('base64') });
    return app.ok({ status: 1 });
  });

  app.route('POST', '/RuvFileServer/dunmar/user_service/comment_upload', (req) => {
    const { account, refused } = fileServerUser(req, { plainToken: true });
    if (refused) return refused;
    const parts = req.multipart || [];
    if (!parts.length) return app.fail(400, { status: 0, message: 'nothing to send' });
    const fileNames = {};
    for (const [name, value] of Object.entries(req.headers)) if (/^file_name[0-9]+$/.test(name)) fileNames[name] = value;
    s().feedback.push({ account: account.name, parts: parts.map(partInfo), fileNames,
      comment: parts.find((p) => p.name === 'comment')?.data.toString('utf8') ?? null });
    return app.ok({ status: 1 });
  });

  // --- Test commands ---
  // Marks storage keys as existing: {keys: [...]}.
  app.control('fileserver.addObjects', ({ keys }) => { (keys || []).forEach((k) => s().objects.add(k)); return true; });
  app.control('fileserver.state', () => ({
    presigned: s().presigned,
    copies: s().copies,
    groupPhotos: Object.fromEntries(s().groupPhotos),
    backgrounds: Object.fromEntries(s().backgrounds),
    deletedPhotos: s().deletedPhotos,
    logs: s().logs,
    feedback: s().feedback,
  }));
}
