// Groups and anonymous groups: their records, members and bots, member positions, admin levels,
// speaking bans and frequency, the ban on all members, message lifetime, owners, the groups an
// account blocked, and the group keys that members hand to the service wrapped with its group
// public key (RSA, PKCS #1 v1.5), which it unwraps and keeps. Every call carries the bearer login
// token; the account a path, query, header or body names must be the token's own. The
// "anonymous-chatroom" header marks a call about an anonymous group and must name the group the
// call is about; a call about a group of the other kind finds no such group.
//
// The key it holds reaches each member as "ownChatKey", wrapped with that member's default RSA
// public key (keys.mjs). A member that cannot unwrap its copy says so with clear-chat-key: the
// group keeps its key, and that member gets a newly wrapped copy with the next group data.
import { generateKeyPairSync, publicEncrypt, createPublicKey, constants, randomUUID, randomBytes } from 'node:crypto';
import { unwrapGroupKey } from '../lib/groupkey.mjs';

const OK = 1;
const NO_SUCH_GROUP = 4;
const NO_PERMISSION = 31;
const UNKNOWN_REQUEST = 41;
const KEY_UNREADABLE = 42;
const KEY_LOCKED = 43;
const ADMIN_LIMIT = 57;

const ADMIN = 9;
const OWNER = 11;
const BANNED_FOREVER = 9999;

function areaState(app) {
  if (!app.state.groups) {
    app.state.groups = {
      groups: new Map(), // id text -> group
      blocked: new Map(), // account -> Set of id texts
      // Group creation (groupcreate.mjs) reads these two to check the keys new groups come with.
      keyPair: null, // the service's RSA pair for group keys, made on first use: {publicKey (Base64 DER), privateKey (PEM)}
      requests: new Map(), // request id -> {account, roomId (lock) or null (public key)}
      adminLimit: 3,
    };
  }
  return app.state.groups;
}

const lower = (name) => String(name ?? '').toLowerCase();
const isText = (v) => typeof v === 'string';
const isInteger = (v) => typeof v === 'number' && Number.isInteger(v);
const bodyOf = (req) => (req.json && typeof req.json === 'object' ? req.json : {});
const status = (code, message) => ({ status: 200, json: { status: code, message } });

// The private half is kept as PEM text: a key object would not survive the state file. A pair
// whose private half did not (saved as "{}" by earlier runs) is made anew; the public key is
// fetched with each request id, so clients take the new one.
function keyPairOf(s) {
  if (!s.keyPair || typeof s.keyPair.privateKey !== 'string') {
    const { publicKey, privateKey } = generateKeyPairSync('rsa', { modulusLength: 2048 });
    s.keyPair = {
      publicKey: publicKey.export({ type: 'spki', format: 'der' }).toString('base64'),
      privateKey: privateKey.export({ type: 'pkcs8', format: 'pem' }),
    };
  }
  return s.keyPair;
}

function memberOf(app, name, extra = {}) {
  const account = app.account(name);
  return {
    userName: lower(name),
    userId: account?.userId ?? null,
    position: 0,
    banExpiredTime: 0,
    ...extra,
  };
}

function managerOf(group, name) {
  if (group.root === name) return true;
  return group.members.get(name)?.position === ADMIN;
}

// The member's copy of the group key, wrapped with its default public key; null without either.
function ownCopyOf(app, group, name) {
  if (group.badCopy.has(name)) return randomBytes(256).toString('base64');
  const entry = app.state.keys?.defaultKeys.get(name);
  if (group.chatKey === null || !entry) return null;
  const key = createPublicKey({ key: Buffer.from(entry.defaultKey, 'base64'), format: 'der', type: 'spki' });
  return publicEncrypt({ key, padding: constants.RSA_PKCS1_PADDING }, Buffer.from(group.chatKey, 'utf8')).toString('base64');
}

// The group record as the group-data call delivers it, seen by one member; a single group's
// record also carries its members and bots.
function recordOf(app, group, name, single = false) {
  const member = group.members.get(name);
  const record = {
    chatroomId: group.id,
    title: group.title,
    photoKey: group.photoKey,
    memberCount: group.members.size,
    root: group.root,
    relation: 1,
    adminLevel: group.adminLevel,
    messageSurvivalLimit: group.messageSurvivalLimit,
    speakingFrequency: group.speakingFrequency,
    switchChat: group.switchChat,
    memberMtime: group.memberMtime,
  };
  if (member?.joinTime !== undefined) record.joinTime = member.joinTime;
  if (member?.banExpiredTime) record.banExpiredTime = member.banExpiredTime;
  if (group.anonymous && member?.anonymousName) record.me = { userName: member.anonymousName };
  if (group.encryptMode) record.encryptMode = group.encryptMode;
  if (group.keyVer !== null) {
    record.keyVer = group.keyVer;
    const copy = ownCopyOf(app, group, name);
    if (copy !== null) record.ownChatKey = copy;
  }
  if (group.askUpload.has(name)) {
    record.needUploadKey = true;
    // Asked for a new key: no version and no copy to hand.
    if (group.keyVer === null || group.askFresh.has(name)) {
      record.keyVer = 0;
      delete record.ownChatKey;
    }
  }
  if (single) {
    record.members = memberEntriesOf(group);
    record.chatroomBots = group.bots;
  }
  return { ...record, ...group.extra };
}

// The member entries as members read them: in an anonymous group "userName" is the member's
// anonymous name and "displayName" and "photoKey" its nickname and photo there, never the
// account's own (entries seeded without an anonymous name keep the account name).
function memberEntriesOf(group) {
  const members = [...group.members.values()];
  if (!group.anonymous) return members;
  return members.map(({ anonymousName, userName, ...rest }) => ({ ...rest, userName: anonymousName ?? userName }));
}

function membersEntry(group) {
  return { roomId: group.id, members: memberEntriesOf(group), bots: group.bots };
}

function numericIds(list) {
  return Array.isArray(list) && list.every((id) => isInteger(id) || (isText(id) && /^[0-9]+$/.test(id)));
}

export function register(app) {
  const s = () => areaState(app);

  // The token's account, which must be the one named (by name or user id).
  function caller(req, named, what = 'account') {
    const account = app.auth.token(req);
    if (named === undefined || (lower(named) !== account.name && String(named) !== String(account.userId))) {
      return { refused: app.fail(401, { status: 0, message: `token does not belong to this ${what}` }) };
    }
    return { account };
  }

  // The group a call is about, of the kind its "anonymous-chatroom" header says, with the caller
  // a member of it.
  function groupFor(req, id, account) {
    const mark = req.headers['anonymous-chatroom'];
    if (mark !== undefined && mark !== String(id)) {
      return { refused: app.fail(400, { status: 0, message: 'anonymous-chatroom does not name this group' }) };
    }
    const group = s().groups.get(String(id));
    if (!group || group.anonymous !== (mark !== undefined) || !group.members.has(account.name)) {
      return { refused: status(NO_SUCH_GROUP, 'no such group') };
    }
    return { group };
  }

  function touchMembers(group) {
    group.memberMtime = Date.now();
  }

  // Every member's client, the one that made the change too, hears of a change to roles, bans or
  // the group's settings through a group-list synchronisation request (remote control 51): a
  // member-list reload already on its way cannot leave the changer's own client behind.
  function announceChange(group) {
    for (const name of group.members.keys()) app.issueRemoteControl?.(name, { type: 51, chatroomId: group.id });
  }

  // --- Test commands ---
  // {id, title, root, members: [names], anonymous?, adminLevel?, photoKey?, bots?, keyVer?, chatKey?,
  // joinTime? (ms, every member's)}
  app.control('groups.create', (args) => {
    const id = Number(args.id);
    const members = new Map();
    const joined = args.joinTime !== undefined ? { joinTime: args.joinTime } : {};
    // The service reports its owner at position 11.
    for (const name of [args.root, ...(args.members ?? [])]) {
      members.set(lower(name), memberOf(app, name, lower(name) === lower(args.root) ? { position: OWNER, ...joined } : joined));
    }
    const group = {
      id,
      title: args.title ?? `group ${id}`,
      root: lower(args.root),
      anonymous: Boolean(args.anonymous),
      members,
      bots: args.bots ?? [],
      photoKey: args.photoKey ?? '',
      adminLevel: args.adminLevel ?? 0,
      messageSurvivalLimit: 0,
      speakingFrequency: 0,
      switchChat: true,
      memberMtime: Date.now(),
      keyVer: args.keyVer ?? null,
      chatKey: args.chatKey ?? null,
      lock: null, // {account, requestId}
      needKey: new Set(), // members that asked for a new copy of the key
      badCopy: new Set(), // members handed a copy that does not unwrap
      askUpload: new Set(), // members asked to hand in the key (a new one when there is none)
      askFresh: new Set(), // members of askUpload asked for a new key although there is one
      encryptMode: args.encryptMode ?? null,
      extra: {}, // record fields a test sets
      titles: [],
    };
    s().groups.set(String(id), group);
    return recordOf(app, group, group.root);
  });
  app.control('groups.state', ({ id }) => {
    const group = s().groups.get(String(id));
    if (!group) return null;
    return {
      ...group,
      members: Object.fromEntries(group.members),
      needKey: [...group.needKey],
      badCopy: [...group.badCopy],
      askUpload: [...group.askUpload],
      askFresh: [...group.askFresh],
      lock: group.lock ? { account: group.lock.account } : null,
    };
  });
  // Record fields every member sees from now on (null removes one): {id, fields}.
  app.control('groups.set', ({ id, fields }) => {
    const group = s().groups.get(String(id));
    if (!group) return false;
    for (const [k, v] of Object.entries(fields ?? {})) {
      if (v === null) delete group.extra[k]; else group.extra[k] = v;
    }
    return true;
  });
  // The group's own values: {id, title?, keyVer?, chatKey?, encryptMode?, bots?, memberMtime?,
  // photoKey?, messageSurvivalLimit?}.
  app.control('groups.update', (args) => {
    const group = s().groups.get(String(args.id));
    if (!group) return false;
    for (const k of ['title', 'keyVer', 'chatKey', 'encryptMode', 'bots', 'memberMtime', 'photoKey',
      'messageSurvivalLimit']) {
      if (args[k] !== undefined) group[k] = args[k];
    }
    return true;
  });
  // A member's own values: {id, account, joinTime?, anonymousName?, position?, displayName?,
  // banExpiredTime?} (a speaking ban above 0).
  app.control('groups.member', (args) => {
    const member = s().groups.get(String(args.id))?.members.get(lower(args.account));
    if (!member) return false;
    for (const k of ['joinTime', 'anonymousName', 'position', 'displayName', 'banExpiredTime']) {
      if (args[k] !== undefined) member[k] = args[k];
    }
    return true;
  });
  // An anonymous room's member as the anonymous-room area (chatroom.mjs) keeps it: added when
  // missing, with its anonymous name, nickname and photo; `remove` takes it out. Either way the
  // member list counts as changed: {id, account, anonymousName?, displayName?, photoKey?, remove?}.
  app.control('groups.anonymousMember', ({ id, account, remove, ...fields }) => {
    const group = s().groups.get(String(id));
    if (!group || !group.anonymous) return false;
    const name = lower(account);
    if (remove) {
      group.members.delete(name);
    } else {
      if (!group.members.has(name)) group.members.set(name, memberOf(app, name));
      const member = group.members.get(name);
      for (const k of ['anonymousName', 'displayName', 'photoKey']) if (fields[k] !== undefined) member[k] = fields[k];
    }
    // Always later than before, so that every client sees a newer list.
    group.memberMtime = Math.max(Date.now(), group.memberMtime + 1);
    return true;
  });
  // The member's next copies of the key do not unwrap, until it says so: {id, account}.
  app.control('groups.badCopy', ({ id, account }) => {
    s().groups.get(String(id))?.badCopy.add(lower(account));
    return true;
  });
  // The member is asked to hand in the key, a new one with `fresh`: {id, account, fresh?}.
  app.control('groups.askUpload', ({ id, account, fresh }) => {
    const group = s().groups.get(String(id));
    group?.askUpload.add(lower(account));
    if (fresh) group?.askFresh.add(lower(account));
    return true;
  });
  // A default RSA key pair for the account: the public key goes to keys.mjs, the private key (the
  // bare Base64 of its PKCS #1 form, as the client keeps it) is answered.
  app.control('groups.memberKeyPair', ({ account }) => {
    const { publicKey, privateKey } = generateKeyPairSync('rsa', { modulusLength: 2048 });
    app.command('keys.setDefaultKey', {
      account: lower(account), defaultKey: publicKey.export({ type: 'spki', format: 'der' }).toString('base64'),
    });
    return privateKey.export({ type: 'pkcs1', format: 'der' }).toString('base64');
  });
  app.control('groups.block', ({ account, id }) => {
    const name = lower(account);
    if (!s().blocked.has(name)) s().blocked.set(name, new Set());
    s().blocked.get(name).add(String(id));
    return true;
  });
  // The service closes a group: every member is told (type 93 for an anonymous group).
  app.control('groups.close', ({ id }) => {
    const group = s().groups.get(String(id));
    if (!group) return false;
    s().groups.delete(String(id));
    for (const name of group.members.keys()) {
      app.issueRemoteControl?.(name, group.anonymous
        ? { type: 93, chatroomId: group.id }
        : { type: 17, content: { id: group.id } });
    }
    return true;
  });
  app.control('groups.setAdminLimit', ({ limit }) => { s().adminLimit = limit; return true; });
  // The service's group public key (Base64 DER body), for tests that wrap keys themselves.
  app.control('groups.publicKey', () => keyPairOf(s()).publicKey);
  // A text wrapped as a member would wrap a group key for the service: {text}.
  app.control('groups.wrap', ({ text }) => publicEncrypt(
    { key: Buffer.from(keyPairOf(s()).publicKey, 'base64'), format: 'der', type: 'spki', padding: constants.RSA_PKCS1_PADDING },
    Buffer.from(text, 'utf8')).toString('base64'));

  // --- Group data ---
  app.route('GET', '/brisvane/chatroom/speaker', (req) => {
    const { account, refused } = caller(req, req.query.user);
    if (refused) return refused;
    if (!/^[0-9]+$/.test(req.query.room ?? '')) return app.fail(400, { status: 0, message: 'room missing' });
    const found = groupFor(req, req.query.room, account);
    if (found.refused) return found.refused;
    const speakers = memberEntriesOf(found.group).filter((m) => m.banExpiredTime === 0).map((m) => m.userName);
    return app.ok({ status: OK, room: found.group.id, speakers });
  });

  app.route('POST', '/brisvane/chatroom/multi/member', (req) => {
    const { userName, rooms } = bodyOf(req);
    const { account, refused } = caller(req, userName);
    if (refused) return refused;
    if (rooms !== undefined && !numericIds(rooms)) return app.fail(400, { status: 0, message: 'rooms malformed' });
    const mark = req.headers['anonymous-chatroom'];
    if (mark !== undefined) {
      // One anonymous group, the one the header names.
      if (!Array.isArray(rooms) || rooms.length !== 1) return app.fail(400, { status: 0, message: 'one room expected' });
      const found = groupFor(req, rooms[0], account);
      if (found.refused) return found.refused;
      return app.ok({ status: OK, rooms: [membersEntry(found.group)] });
    }
    const wanted = rooms === undefined ? null : new Set(rooms.map(String));
    const list = [...s().groups.values()].filter((g) => !g.anonymous && g.members.has(account.name) &&
      (!wanted || wanted.has(String(g.id))));
    return app.ok({ status: OK, rooms: list.map(membersEntry) });
  });

  app.route('GET', '/brisvane/chatroom/data', (req) => {
    const { account, refused } = caller(req, req.query.user);
    if (refused) return refused;
    if (req.query.room !== undefined) {
      if (!/^[0-9]+$/.test(req.query.room)) return app.fail(400, { status: 0, message: 'room malformed' });
      // A group the account is no longer in (removed, closed): empty lists, which is how the
      // service tells that it no longer gives the account this group. A wrong anonymous mark
      // stays a refusal.
      const known = s().groups.get(String(req.query.room));
      if (!known || !known.members.has(account.name)) {
        return app.ok({ status: OK, chatrooms: [], anonymousRooms: [] });
      }
      const found = groupFor(req, req.query.room, account);
      if (found.refused) return found.refused;
      const record = recordOf(app, found.group, account.name, true);
      return app.ok(found.group.anonymous
        ? { status: OK, chatrooms: [], anonymousRooms: [record] }
        : { status: OK, chatrooms: [record], anonymousRooms: [] });
    }
    const mine = [...s().groups.values()].filter((g) => g.members.has(account.name));
    return app.ok({
      status: OK,
      chatrooms: mine.filter((g) => !g.anonymous).map((g) => recordOf(app, g, account.name)),
      anonymousRooms: mine.filter((g) => g.anonymous).map((g) => recordOf(app, g, account.name)),
    });
  });

  app.route('GET', '/brisvane/chatroom/blocklist', (req) => {
    const { account, refused } = caller(req, req.query.user);
    if (refused) return refused;
    const ids = s().blocked.get(account.name) ?? new Set();
    const chatrooms = [...ids].map((id) => s().groups.get(id)).filter(Boolean).map((g) => ({
      chatroomId: g.id, title: g.title, memberCount: g.members.size, photoKey: g.photoKey,
    }));
    return app.ok({ status: OK, chatrooms });
  });

  function information(anonymous) {
    return (req) => {
      const { account, refused } = caller(req, req.headers['x-username']);
      if (refused) return refused;
      const { room } = bodyOf(req);
      if (!numericIds(room)) return app.fail(400, { status: 0, message: 'room malformed' });
      const chatrooms = room.map((id) => s().groups.get(String(id)))
        .filter((g) => g && g.anonymous === anonymous && g.members.has(account.name))
        .map((g) => ({ chatroomId: g.id, banExpiredTime: g.members.get(account.name).banExpiredTime }));
      return app.ok({ status: OK, chatrooms });
    };
  }
  app.route('POST', '/api/v4/chatroom/information', information(false));
  app.route('POST', '/api/v4/anonymous-chatroom/information', information(true));

  // --- Membership (form bodies; the token comes in the body as well) ---
  function formCaller(req) {
    const form = req.form ?? {};
    const { account, refused } = caller(req, form.user_name);
    if (refused) return { refused };
    if (form.token !== account.token) return { refused: app.fail(401, { status: 0, message: 'token field wrong' }) };
    if (!/^[0-9]+$/.test(form.chatroom_id ?? '')) return { refused: app.fail(400, { status: 0, message: 'chatroom_id missing' }) };
    const found = groupFor(req, form.chatroom_id, account);
    if (found.refused) return found;
    return { account, form, group: found.group };
  }

  const invitees = (text) => String(text ?? '').split(',').filter(Boolean).map(lower);

  app.route('POST', '/AccountSystem/dunmar/chatroom_service/invite', (req) => {
    const { account, form, group, refused } = formCaller(req);
    if (refused) return refused;
    const names = invitees(form.invitee);
    if (names.length === 0 || !names.every((n) => app.account(n))) return status(5, 'unknown invitee');
    if (form.encryptedChatKey !== undefined) {
      const ask = s().requests.get(form.requestId);
      if (!ask || ask.account !== account.name || ask.roomId !== null) return status(UNKNOWN_REQUEST, 'unknown request id');
      const key = unwrapGroupKey(keyPairOf(s()).privateKey, form.encryptedChatKey);
      if (key === null) return status(KEY_UNREADABLE, 'key unreadable');
      if (!/^[0-9]+$/.test(form.keyVer ?? '')) return app.fail(400, { status: 0, message: 'keyVer missing' });
      s().requests.delete(form.requestId);
      group.chatKey = key;
      group.keyVer = Number(form.keyVer);
    } else if (group.keyVer !== null && group.chatKey === null) {
      return status(KEY_UNREADABLE, 'the group key is needed');
    }
    for (const name of names) {
      if (group.members.has(name)) continue;
      // The service dates the member's joining by its own clock.
      group.members.set(name, memberOf(app, name, { joinTime: Date.now() }));
      app.issueRemoteControl?.(name, { type: 11, content: { id: group.id, title: group.title, inviter: account.name } });
    }
    touchMembers(group);
    return app.ok({ status: OK });
  });

  app.route('POST', '/AccountSystem/dunmar/chatroom_service/kick', (req) => {
    const { account, form, group, refused } = formCaller(req);
    if (refused) return refused;
    const names = invitees(form.invitee);
    if (names.length === 0) return status(5, 'nobody to remove');
    const leavingOnly = names.length === 1 && names[0] === account.name;
    if (!leavingOnly && !managerOf(group, account.name)) return status(NO_PERMISSION, 'no permission');
    if (names.includes(group.root) && !leavingOnly) return status(NO_PERMISSION, 'the owner cannot be removed');
    // An owner hands the group over before leaving it, unless nobody else is left.
    if (leavingOnly && group.root === account.name && group.members.size > 1) {
      return status(NO_PERMISSION, 'the owner must hand over first');
    }
    for (const name of names) {
      // Removed by someone else: the service tells the removed account.
      if (group.members.delete(name) && !leavingOnly) app.issueRemoteControl?.(name, { type: 12, content: { id: group.id } });
    }
    touchMembers(group);
    return app.ok({ status: OK });
  });

  app.route('POST', '/AccountSystem/dunmar/chatroom_service/change_title', (req) => {
    const { group, form, refused } = formCaller(req);
    if (refused) return refused;
    if (!isText(form.title) || !form.title) return status(6, 'title missing');
    group.title = form.title;
    group.titles.push(form.title);
    return app.ok({ status: OK });
  });

  // --- Member roles and settings under the own user id ---
  function ownPath(req) {
    const { account, refused } = caller(req, req.params.userId, 'user id');
    if (refused) return { refused };
    if (String(req.params.userId) !== String(account.userId)) {
      return { refused: app.fail(401, { status: 0, message: 'token does not belong to this user id' }) };
    }
    const found = groupFor(req, req.params.roomId, account);
    if (found.refused) return found;
    return { account, group: found.group };
  }

  app.route('PUT', '/brisvane/chatroom/:userId/:roomId/position', (req) => {
    const { account, group, refused } = ownPath(req);
    if (refused) return refused;
    const { userId, position } = bodyOf(req);
    const ids = Array.isArray(userId) ? userId : [userId];
    if (!ids.every(isInteger) || !isInteger(position)) return app.fail(400, { status: 0, message: 'userId or position malformed' });
    if (!managerOf(group, account.name)) return status(NO_PERMISSION, 'no permission');
    const targets = ids.map((id) => [...group.members.values()].find((m) => m.userId === id));
    if (targets.some((m) => !m)) return status(NO_SUCH_GROUP, 'not a member');
    if (position === ADMIN) {
      const admins = [...group.members.values()].filter((m) => m.position === ADMIN && !targets.includes(m)).length;
      if (admins + targets.length > s().adminLimit) return status(ADMIN_LIMIT, 'too many admins');
    }
    for (const m of targets) m.position = position;
    touchMembers(group);
    announceChange(group);
    return app.ok({ status: OK });
  });

  app.route('GET', '/brisvane/chatroom/:userId/:roomId/adminlevel', (req) => {
    const { group, refused } = ownPath(req);
    if (refused) return refused;
    return app.ok({ status: OK, adminLevel: group.adminLevel });
  });

  app.route('PUT', '/brisvane/chatroom/:userId/:roomId/adminlevel', (req) => {
    const { account, group, refused } = ownPath(req);
    if (refused) return refused;
    const { adminLevel } = bodyOf(req);
    if (!isInteger(adminLevel)) return app.fail(400, { status: 0, message: 'adminLevel missing' });
    if (!managerOf(group, account.name)) return status(NO_PERMISSION, 'no permission');
    group.adminLevel = adminLevel;
    announceChange(group);
    return app.ok({ status: OK });
  });

  app.route('PUT', '/brisvane/chatroom/:userId/:roomId/messageSurvivalLimit/:limit', (req) => {
    const { account, group, refused } = ownPath(req);
    if (refused) return refused;
    if (!/^[0-9]+$/.test(req.params.limit)) return app.fail(400, { status: 0, message: 'limit malformed' });
    if (!managerOf(group, account.name)) return status(NO_PERMISSION, 'no permission');
    group.messageSurvivalLimit = Number(req.params.limit);
    return app.ok({ status: OK, message: 'ok' });
  });

  // --- Speaking ---
  app.route('POST', '/brisvane/chatroom/member/speak/:action', (req) => {
    const { account, refused } = caller(req, req.headers['user_name']);
    if (refused) return refused;
    if (req.params.action !== 'ban' && req.params.action !== 'approve') return app.fail(404, { status: 0, message: 'no such call' });
    const { roomId, members } = bodyOf(req);
    if (!isInteger(roomId) || !Array.isArray(members) || !members.every(isText)) {
      return app.fail(400, { status: 0, message: 'roomId or members malformed' });
    }
    const found = groupFor(req, roomId, account);
    if (found.refused) return found.refused;
    if (!managerOf(found.group, account.name)) return status(NO_PERMISSION, 'no permission');
    // Members of an anonymous group are named by their anonymous names (account names still answer).
    const byAnonymousName = (name) => [...found.group.members.values()].find((m) => m.anonymousName === name);
    const targets = members.map((name) =>
      (found.group.anonymous && byAnonymousName(name)) || found.group.members.get(lower(name)));
    if (targets.some((m) => !m)) return status(NO_SUCH_GROUP, 'not a member');
    for (const m of targets) m.banExpiredTime = req.params.action === 'ban' ? BANNED_FOREVER : 0;
    touchMembers(found.group);
    announceChange(found.group);
    return app.ok({ status: OK });
  });

  app.route('POST', '/brisvane/chatroom/speaking-frequency', (req) => {
    const { account, refused } = caller(req, req.headers['user_name']);
    if (refused) return refused;
    const { roomId, frequency } = bodyOf(req);
    if (!isInteger(roomId) || !isInteger(frequency) || frequency < 0) {
      return app.fail(400, { status: 0, message: 'roomId or frequency malformed' });
    }
    const found = groupFor(req, roomId, account);
    if (found.refused) return found.refused;
    if (!managerOf(found.group, account.name)) return status(NO_PERMISSION, 'no permission');
    found.group.speakingFrequency = frequency;
    announceChange(found.group);
    return app.ok({ status: OK });
  });

  // --- Ban on all members, owner ---
  function permissionChat(anonymous) {
    return (req) => {
      const { account, refused } = caller(req, req.headers['x-username']);
      if (refused) return refused;
      const { chatroomId, switchChat } = bodyOf(req);
      if (!isInteger(chatroomId) || typeof switchChat !== 'boolean') {
        return app.fail(400, { status: 0, message: 'chatroomId or switchChat malformed' });
      }
      if (anonymous !== (req.headers['anonymous-chatroom'] !== undefined)) return status(NO_SUCH_GROUP, 'no such group');
      const found = groupFor(req, chatroomId, account);
      if (found.refused) return found.refused;
      if (!managerOf(found.group, account.name)) return status(NO_PERMISSION, 'no permission');
      found.group.switchChat = switchChat;
      return app.ok({ status: OK });
    };
  }
  app.route('PUT', '/api/v4/chatroom/permission/chat', permissionChat(false));
  app.route('PUT', '/api/v4/anonymous-chatroom/permission/chat', permissionChat(true));

  function ownerChange(leave) {
    return (req) => {
      const { account, refused } = caller(req, req.headers['x-username']);
      if (refused) return refused;
      const { chatroomId, targetId } = bodyOf(req);
      if (!isInteger(chatroomId) || !isInteger(targetId)) return app.fail(400, { status: 0, message: 'chatroomId or targetId malformed' });
      const found = groupFor(req, chatroomId, account);
      if (found.refused) return found.refused;
      const group = found.group;
      if (group.root !== account.name) return status(NO_PERMISSION, 'only the owner');
      const target = [...group.members.values()].find((m) => m.userId === targetId);
      if (!target || target.userName === account.name) return status(NO_SUCH_GROUP, 'not a member');
      // The new owner takes the owner's position; the old one stays on as a plain member.
      const previous = group.members.get(account.name);
      if (previous) previous.position = 0;
      group.root = target.userName;
      target.position = OWNER;
      if (leave) group.members.delete(account.name);
      touchMembers(group);
      announceChange(group);
      return app.ok({ status: OK });
    };
  }
  app.route('PUT', '/api/v4/chatroom/root/assign', ownerChange(false));
  app.route('POST', '/api/v4/chatroom/leave', ownerChange(true));

  // --- Group keys ---
  app.route('GET', '/api/v4/chatroom/public-key', (req) => {
    const { account, refused } = caller(req, req.headers['x-username']);
    if (refused) return refused;
    const requestId = randomUUID();
    s().requests.set(requestId, { account: account.name, roomId: null });
    return app.ok({ status: OK, publicKey: keyPairOf(s()).publicKey, requestId });
  });

  app.route('POST', '/api/v4/chatroom/lock-update-chat-key', (req) => {
    const { account, refused } = caller(req, req.headers['x-username']);
    if (refused) return refused;
    const { roomId } = bodyOf(req);
    if (!isInteger(roomId)) return app.fail(400, { status: 0, message: 'roomId missing' });
    const found = groupFor(req, roomId, account);
    if (found.refused) return found.refused;
    const group = found.group;
    if (group.lock && group.lock.account !== account.name) return status(KEY_LOCKED, 'another member is replacing the key');
    const requestId = randomUUID();
    group.lock = { account: account.name, requestId };
    s().requests.set(requestId, { account: account.name, roomId: group.id });
    return app.ok({ status: OK, publicKey: keyPairOf(s()).publicKey, requestId });
  });

  app.route('PUT', '/api/v4/chatroom/chat-key', (req) => {
    const { account, refused } = caller(req, req.headers['x-username']);
    if (refused) return refused;
    const { roomId, requestId, keyVer, encryptedChatKey } = bodyOf(req);
    if (!isInteger(roomId) || !isInteger(keyVer) || !isText(encryptedChatKey)) {
      return app.fail(400, { status: 0, message: 'roomId, keyVer or encryptedChatKey malformed' });
    }
    const found = groupFor(req, roomId, account);
    if (found.refused) return found.refused;
    const group = found.group;
    const ask = s().requests.get(requestId);
    if (!ask || ask.account !== account.name || (ask.roomId !== null && ask.roomId !== group.id)) {
      return status(UNKNOWN_REQUEST, 'unknown request id');
    }
    const key = unwrapGroupKey(keyPairOf(s()).privateKey, encryptedChatKey);
    if (key === null) return status(KEY_UNREADABLE, 'key unreadable');
    if (ask.roomId !== null) {
      // A replacement: only with the lock, and with a newer version.
      if (!group.lock || group.lock.requestId !== requestId) return status(KEY_LOCKED, 'lock lost');
      if (group.keyVer !== null && keyVer <= group.keyVer) return status(6, 'key version not newer');
      group.lock = null;
    } else if (group.keyVer !== null && keyVer !== group.keyVer) {
      return status(6, 'not the current key version');
    }
    s().requests.delete(requestId);
    group.chatKey = key;
    group.keyVer = keyVer;
    group.needKey.clear();
    group.askUpload.delete(account.name);
    group.askFresh.delete(account.name);
    return app.ok({ status: OK });
  });

  app.route('PUT', '/api/v4/chatroom/clear-chat-key', (req) => {
    const { account, refused } = caller(req, req.headers['x-username']);
    if (refused) return refused;
    const { roomId } = bodyOf(req);
    if (!isInteger(roomId)) return app.fail(400, { status: 0, message: 'roomId missing' });
    const found = groupFor(req, roomId, account);
    if (found.refused) return found.refused;
    // The member's copy was unreadable: the key stays; the next copy is wrapped afresh.
    found.group.needKey.add(account.name);
    found.group.badCopy.delete(account.name);
    return app.ok({ status: OK });
  });
}
