// The account service: web-login device ids, logout, JWT refresh, the
// remote-clear check, personal remote-control commands, phone binding (form bodies that repeat
// the token and user name), phone validity and the remote check.
import { randomInt } from 'node:crypto';

function areaState(app) {
  if (!app.state.account) {
    app.state.account = {
      logouts: [], // {name, deviceId}
      cleared: new Set(), // "<userId>/<deviceId>"
      remoteControls: new Map(), // account -> [{id, ...command}]
      nextControlId: 1,
      phoneCodes: new Map(), // account -> {phone, code}
    };
  }
  return app.state.account;
}

function bodyOf(req) {
  return req.json && typeof req.json === 'object' ? req.json : {};
}

const PHONE = /^\+?[0-9]{6,15}$/;
const PAGE = 50;

export function register(app) {
  const s = () => areaState(app);

  // Password and QR-code login are the sign-in area's (signin.mjs).
  // A number, as the service answers it: the password sign-in sends it back as a number, and
  // the web socket's "uuid" (its text) must match what that sign-in recorded.
  app.route('GET', '/web/deviceId', () => app.ok({ status: 1, deviceId: randomInt(1, 2 ** 47) }));

  // --- Session ---
  app.route('POST', '/web/logout/v1', (req) => {
    const account = app.auth.token(req);
    if (String(req.headers['x-username'] ?? '').toLowerCase() !== account.name) {
      return app.fail(401, { status: 0, message: 'x-username does not match the token' });
    }
    const { deviceId } = bodyOf(req);
    if (!deviceId) return app.fail(400, { status: 0, message: 'missing deviceId' });
    s().logouts.push({ name: account.name, deviceId, device: req.headers.device });
    return app.ok({ status: 1 });
  });

  app.route('POST', '/web/:userId/token/refreshing', (req) => {
    const account = app.auth.jwt(req);
    if (String(account.userId) !== req.params.userId) {
      return app.fail(401, { status: 0, message: 'jwt of another user' });
    }
    if (!bodyOf(req).deviceId) return app.fail(400, { status: 0, message: 'missing deviceId' });
    return app.ok({ status: 1, data: app.auth.issueJwt(account) });
  });

  app.route('GET', '/web/:userId/:deviceId/clear', (req) =>
    app.ok({ status: 1, isClear: s().cleared.has(`${req.params.userId}/${req.params.deviceId}`) }));

  // --- Remote control ---
  app.route('GET', '/brisvane/remoteControl/personal', (req) => {
    const account = app.auth.token(req);
    if (String(req.query.user ?? '').toLowerCase() !== account.name) {
      return app.fail(401, { status: 0, message: 'token does not belong to this user' });
    }
    const after = Number(req.query.id || 0);
    const queue = s().remoteControls.get(account.name) || [];
    // Pages of at most PAGE records; "lastId" is the newest of the account's whole queue.
    const list = queue.filter((c) => c.id > after).slice(0, PAGE);
    const lastId = queue.length ? queue.at(-1).id : after;
    return app.ok({ status: 1, lastId, remote_controls: list });
  });

  // How the service's own actions reach an account: a control in its queue, signed by the service,
  // and a user notification of type 6 on its open sockets.
  app.issueRemoteControl = (name, { type, content = {}, chatroomId = -1 }) => {
    const key = String(name).toLowerCase();
    const entry = {
      id: s().nextControlId++, type, sender: 'system', content: JSON.stringify(content),
      chatroom_id: chatroomId, start_date: Date.now(), end_date: -1,
    };
    if (!s().remoteControls.has(key)) s().remoteControls.set(key, []);
    s().remoteControls.get(key).push(entry);
    app.userSocket?.emit(key, '/user/topic', { type: 6 });
    return entry;
  };

  // --- Phone binding: bearer token plus the same token and user name in the form ---
  function formOwner(req) {
    const account = app.auth.token(req);
    const form = req.form || {};
    if (form.token !== account.token || String(form.user_name ?? '').toLowerCase() !== account.name) {
      return { refused: app.fail(401, { status: 0, message: 'form does not match the token' }) };
    }
    return { account, form };
  }
  const userService = '/AccountSystem/dunmar/user_service';

  app.route('POST', `${userService}/get_binding_phone`, (req) => {
    const { account, refused } = formOwner(req);
    if (refused) return refused;
    return app.ok({ status: 1, phone: account.phone ?? '', recommend_contact: account.recommendContact ?? 0 });
  });

  app.route('POST', `${userService}/phone_binding`, (req) => {
    const { account, form, refused } = formOwner(req);
    if (refused) return refused;
    if (!PHONE.test(form.phone ?? '')) return app.ok({ status: 3, message: 'invalid phone' });
    s().phoneCodes.set(account.name, { phone: form.phone, code: String(randomInt(100000, 1000000)) });
    return app.ok({ status: 1 });
  });

  app.route('POST', `${userService}/phone_verify`, (req) => {
    const { account, form, refused } = formOwner(req);
    if (refused) return refused;
    const pending = s().phoneCodes.get(account.name);
    if (!pending || pending.phone !== form.phone || pending.code !== form.code) {
      return app.ok({ status: 2, message: 'wrong code' });
    }
    s().phoneCodes.delete(account.name);
    account.phone = form.phone;
    return app.ok({ status: 1 });
  });

  app.route('POST', `${userService}/phone_binding_cancel`, (req) => {
    const { account, refused } = formOwner(req);
    if (refused) return refused;
    account.phone = '';
    return app.ok({ status: 1 });
  });

  app.route('POST', `${userService}/phone/valid`, (req) => {
    const { phone } = bodyOf(req);
    // A valid number comes back as the number to search with.
    return app.ok(typeof phone === 'string' && PHONE.test(phone) ? { status: 1, message: phone } : { status: 701, message: 'invalid phone' });
  });

  // --- Probes (the version path belongs to the maintenance area's version table) ---
  app.route('POST', `${userService}/remote_check`, (req) => app.ok({ status: 1, form: req.form ?? {} }));

  // --- Test commands ---
  app.control('account.clearDevice', ({ userId, deviceId }) => { s().cleared.add(`${userId}/${deviceId}`); return true; });
  app.control('account.addRemoteControl', ({ name, ...command }) => {
    const key = String(name).toLowerCase();
    const entry = { id: s().nextControlId++, ...command };
    if (!s().remoteControls.has(key)) s().remoteControls.set(key, []);
    s().remoteControls.get(key).push(entry);
    return entry;
  });
  app.control('account.issueRemoteControl', ({ name, ...command }) => app.issueRemoteControl(name, command));
  app.control('account.remoteControls', ({ name }) => s().remoteControls.get(String(name).toLowerCase()) ?? []);
  app.control('account.phoneCode', ({ name }) => s().phoneCodes.get(String(name).toLowerCase()) ?? null);
  app.control('account.state', () => ({
    logins: app.state.signin?.logins ?? [],
    logouts: s().logouts,
    tickets: Object.fromEntries(app.state.signin?.tickets ?? []),
  }));
}
