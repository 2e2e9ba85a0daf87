// Keeping the client and the account usable: the version table, the key-sync payload that the
// account's mobile device prepared, password-reset mails, the profile-photo upload of the file
// server and the access-token refreshes of accounts and sub-devices.
import { randomUUID, randomBytes } from 'node:crypto';

function areaState(app) {
  if (!app.state.maintenance) {
    app.state.maintenance = {
      versions: [], // entries {device, auth_ver, client_ver, last_ver}
      keySync: new Map(), // account -> {key: Base64 archive prepared by the mobile device, keep}
      resetMails: [], // e-mail addresses a reset mail went to
      photos: new Map(), // key -> {account, size, contentType, filename}
      tokenRefreshes: [], // {account, deviceId | null, kind}
    };
  }
  return app.state.maintenance;
}

function bodyOf(req) {
  return req.json && typeof req.json === 'object' && !Array.isArray(req.json) ? req.json : {};
}

export function register(app) {
  const s = () => areaState(app);

  // The file server's uploads repeat the login token and account name in headers of their own.
  const uploader = (req) => {
    const account = app.auth.token(req);
    if (req.headers.token !== account.token || String(req.headers.user_name ?? '').toLowerCase() !== account.name) {
      return { refused: app.fail(401, { status: 0, message: 'headers do not match the token' }) };
    }
    return { account };
  };
  // The access-token calls name their account in "x-username".
  const named = (req) => {
    const account = app.auth.token(req);
    if (String(req.headers['x-username'] ?? '').toLowerCase() !== account.name) {
      return { refused: app.fail(401, { status: 0, message: 'x-username does not match the token' }) };
    }
    return { account };
  };
  const rotate = (account) => {
    account.token = randomBytes(24).toString('hex');
    return account.token;
  };

  app.route('GET', '/AccountSystem/dunmar/version', () => app.ok({ status: 1, versions: s().versions }));

  app.route('POST', '/AccountSystem/dunmar/user_service/key_sync_get', (req) => {
    const account = app.auth.token(req);
    const form = req.form || {};
    if (form.token !== account.token || String(form.user_name ?? '').toLowerCase() !== account.name) {
      return app.fail(401, { status: 0, message: 'form does not match the token' });
    }
    const prepared = s().keySync.get(account.name);
    // 2: the mobile device has not prepared a payload (yet).
    if (prepared === undefined) return app.ok({ status: 2 });
    // A payload is handed out once, unless it was prepared to be kept (the demo accounts').
    if (!prepared.keep) s().keySync.delete(account.name);
    return app.ok({ status: 1, key: prepared.key });
  });

  app.route('POST', '/AccountSystem/dunmar/user_service/reset_passwd', (req) => {
    const email = String(req.form?.email ?? '').toLowerCase();
    if (!email) return app.fail(400, { status: 0, message: 'email missing' });
    const known = [...app.state.accounts.values()].some((a) => String(a.email ?? '').toLowerCase() === email);
    if (!known) return app.ok({ status: 2 });
    s().resetMails.push(email);
    return app.ok({ status: 1 });
  });

  app.route('POST', '/RuvFileServer/dunmar/user_service/photo_upload', (req) => {
    const { account, refused } = uploader(req);
    if (refused) return refused;
    if (req.headers.file_type !== '1') return app.fail(400, { status: 0, message: 'unknown file type' });
    const part = (req.multipart || []).find((p) => p.name === 'upload_file');
    if (!part || !part.data.length) return app.fail(400, { status: 0, message: 'upload_file missing' });
    const key = `photo-${randomUUID()}`;
    s().photos.set(key, { account: account.name, size: part.data.length, contentType: part.contentType, filename: part.filename });
    account.photoKey = key;
    return app.ok({ status: 1, key });
  });

  app.route('PUT', '/api/v4/sub-device/access-token', (req) => {
    const { account, refused } = named(req);
    if (refused) return refused;
    const { deviceId } = bodyOf(req);
    if (deviceId !== undefined && typeof deviceId !== 'string') return app.fail(400, { status: 0, message: 'bad deviceId' });
    s().tokenRefreshes.push({ account: account.name, deviceId: deviceId ?? null, kind: 'sub-device' });
    return app.ok({ status: 1, token: rotate(account) });
  });

  app.route('PUT', '/api/v4/user/access-token', (req) => {
    const { account, refused } = named(req);
    if (refused) return refused;
    s().tokenRefreshes.push({ account: account.name, deviceId: null, kind: 'user' });
    return app.ok({ status: 1, token: rotate(account) });
  });

  // --- Test commands ---
  // Replaces the version table: {versions: [...]}.
  app.control('maintenance.setVersions', ({ versions }) => { s().versions = versions ?? []; return true; });
  // The mobile device prepares a key-sync payload: {name, key, keep?} (keep: served on every
  // fetch instead of once).
  app.control('maintenance.prepareKeySync', ({ name, key, keep }) => {
    s().keySync.set(String(name).toLowerCase(), { key, keep: keep === true });
    return true;
  });
  app.control('maintenance.state', () => ({
    resetMails: s().resetMails,
    photos: Object.fromEntries(s().photos),
    tokenRefreshes: s().tokenRefreshes,
    pendingKeySync: [...s().keySync.keys()],
  }));
}
