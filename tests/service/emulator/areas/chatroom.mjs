// Anonymous rooms: groups whose members appear under a per-group name the service gives them
// ("anonymousName") with a nickname and photo of their own. A room is created with its first
// group key, which the creator wraps with the service's group public key (RSA, PKCS #1 v1.5; the
// key pair and the request ids it hands out belong to the groups area, GET
// "/api/v4/chatroom/public-key"); the service unwraps and keeps it. Every call carries the bearer
// login token and names the account in the body's "userName", which must be the token's own; a
// call about an existing room names it in the header "anonymous-chatroom".
import { randomBytes } from 'node:crypto';
import { unwrapGroupKey } from '../lib/groupkey.mjs';

const OK = 1;
const NO_SUCH_ROOM = 4;
const NO_PERMISSION = 31;
const NO_SUCH_MEMBER = 35;
const UNKNOWN_REQUEST = 41;
const KEY_UNREADABLE = 42;

const ADMIN = 9;

function areaState(app) {
  if (!app.state.chatroom) app.state.chatroom = { rooms: new Map(), nextId: 5001 };
  return app.state.chatroom;
}

const lower = (name) => String(name ?? '').toLowerCase();
const isText = (v) => typeof v === 'string';
const isInteger = (v) => typeof v === 'number' && Number.isInteger(v);
const bodyOf = (req) => (req.json && typeof req.json === 'object' && !Array.isArray(req.json) ? req.json : {});
const status = (code, message) => ({ status: 200, json: { status: code, message } });
const newAnonymousName = () => `anonymous_${randomBytes(6).toString('hex')}`;
const isCategory = (v) => v === null || ['string', 'number', 'boolean'].includes(typeof v);

function memberOf(name, nickname, extra = {}) {
  return { userName: lower(name), anonymousName: newAnonymousName(), nickname, userPhoto: '', position: 0, ...extra };
}

function stateOf(room) {
  return { ...room, members: Object.fromEntries(room.members) };
}

export function register(app) {
  const s = () => areaState(app);

  // The token's account, which the body's "userName" must name.
  function caller(req) {
    const account = app.auth.token(req);
    const { userName } = bodyOf(req);
    if (!isText(userName) || lower(userName) !== account.name) {
      return { refused: app.fail(401, { status: 0, message: 'userName does not belong to this token' }) };
    }
    return { account };
  }

  // The room the "anonymous-chatroom" header names, with the caller a member of it.
  function roomFor(req, account) {
    const mark = req.headers['anonymous-chatroom'];
    if (!/^[0-9]+$/.test(mark ?? '')) return { refused: app.fail(400, { status: 0, message: 'anonymous-chatroom missing' }) };
    const room = s().rooms.get(Number(mark));
    if (!room || !room.members.has(account.name)) return { refused: status(NO_SUCH_ROOM, 'no such room') };
    return { room, member: room.members.get(account.name) };
  }

  const manages = (room, name) => room.root === name || room.members.get(name)?.position === ADMIN;

  // --- Test commands ---
  // {id?, root, title?, members?: [{account, nickname?, position?}]}; answers the room.
  app.control('chatroom.create', (args) => {
    const id = args.id ?? s().nextId++;
    const members = new Map([[lower(args.root), memberOf(args.root, args.rootNickname ?? 'owner')]]);
    for (const m of args.members ?? []) {
      members.set(lower(m.account), memberOf(m.account, m.nickname ?? m.account, { position: m.position ?? 0 }));
    }
    const room = {
      id, root: lower(args.root), title: args.title ?? `room ${id}`, introduction: '', roomPhoto: '', backgroundImg: '',
      classification: null, adminLevel: 0, messageSurvivalLimit: 0, keyVer: null, chatKey: null, members,
    };
    s().rooms.set(id, room);
    return stateOf(room);
  });
  app.control('chatroom.room', ({ id }) => {
    const room = s().rooms.get(Number(id));
    return room ? stateOf(room) : null;
  });

  // Creation: the caller becomes the root; a group key comes with the request id it was wrapped for.
  app.route('POST', '/brisvane/anonymous-room/data', (req) => {
    const { account, refused } = caller(req);
    if (refused) return refused;
    const b = bodyOf(req);
    const optionalText = (v) => v === undefined || isText(v);
    if (!isText(b.nickname) || !b.nickname || !isText(b.title) || !b.title || !isText(b.introduction) ||
        !isInteger(b.adminLevel) || !isInteger(b.messageSurvivalLimit) ||
        ![b.userPhoto, b.roomPhoto, b.backgroundImg, b.encryptedChatKey, b.requestId].every(optionalText) ||
        (b.keyVer !== undefined && !isInteger(b.keyVer)) || (b.classification !== undefined && !isCategory(b.classification))) {
      return app.fail(400, { status: 0, message: 'missing or malformed field' });
    }
    const withKey = b.encryptedChatKey !== undefined;
    if (withKey !== (b.requestId !== undefined) || withKey !== (b.keyVer !== undefined)) {
      return app.fail(400, { status: 0, message: 'encryptedChatKey, requestId and keyVer go together' });
    }
    let chatKey = null;
    if (withKey) {
      const groups = app.state.groups;
      const ask = groups?.requests?.get(b.requestId);
      if (!ask || ask.account !== account.name || ask.roomId !== null) return status(UNKNOWN_REQUEST, 'unknown request');
      groups.requests.delete(b.requestId);
      chatKey = unwrapGroupKey(groups?.keyPair?.privateKey, b.encryptedChatKey);
      if (chatKey === null) return status(KEY_UNREADABLE, 'the group key does not unwrap');
    }
    const id = s().nextId++;
    const creator = memberOf(account.name, b.nickname, { userPhoto: b.userPhoto ?? '' });
    const room = {
      id,
      root: account.name,
      title: b.title,
      introduction: b.introduction,
      roomPhoto: b.roomPhoto ?? '',
      backgroundImg: b.backgroundImg ?? '',
      classification: b.classification ?? null,
      adminLevel: b.adminLevel,
      messageSurvivalLimit: b.messageSurvivalLimit,
      keyVer: withKey ? b.keyVer : null,
      chatKey,
      members: new Map([[account.name, creator]]),
    };
    s().rooms.set(id, room);
    // The room under "data", as the service answers; kept at the top level for older readers.
    const made = { roomId: id, anonymousName: creator.anonymousName };
    return app.ok({ status: OK, ...made, data: made });
  });

  app.route('POST', '/brisvane/anonymous-room/user/setting', (req) => {
    const { account, refused } = caller(req);
    if (refused) return refused;
    const found = roomFor(req, account);
    if (found.refused) return found.refused;
    const { userPhoto, nickname } = bodyOf(req);
    if ((userPhoto !== undefined && !isText(userPhoto)) || (nickname !== undefined && (!isText(nickname) || !nickname))) {
      return app.fail(400, { status: 0, message: 'malformed field' });
    }
    if (userPhoto !== undefined) found.member.userPhoto = userPhoto;
    if (nickname !== undefined) found.member.nickname = nickname;
    return app.ok({ status: OK });
  });

  // Only the root and the admins change the room; only the fields sent change.
  app.route('POST', '/brisvane/anonymous-room/data/setting', (req) => {
    const { account, refused } = caller(req);
    if (refused) return refused;
    const found = roomFor(req, account);
    if (found.refused) return found.refused;
    const b = bodyOf(req);
    const texts = ['roomPhoto', 'title', 'introduction', 'backgroundImg'];
    if (texts.some((k) => b[k] !== undefined && !isText(b[k])) || b.title === '' ||
        (b.classification !== undefined && !isCategory(b.classification))) {
      return app.fail(400, { status: 0, message: 'malformed field' });
    }
    if (!manages(found.room, account.name)) return status(NO_PERMISSION, 'no permission');
    for (const k of [...texts, 'classification']) if (b[k] !== undefined) found.room[k] = b[k];
    return app.ok({ status: OK });
  });

  // Members named by their per-group names; the root and the caller cannot be removed.
  app.route('POST', '/brisvane/anonymous-room/member/kick', (req) => {
    const { account, refused } = caller(req);
    if (refused) return refused;
    const found = roomFor(req, account);
    if (found.refused) return found.refused;
    const { anonymousNames } = bodyOf(req);
    if (!Array.isArray(anonymousNames) || !anonymousNames.length || !anonymousNames.every(isText)) {
      return app.fail(400, { status: 0, message: 'anonymousNames missing or malformed' });
    }
    const { room } = found;
    if (!manages(room, account.name)) return status(NO_PERMISSION, 'no permission');
    const byName = new Map([...room.members.values()].map((m) => [m.anonymousName, m]));
    const targets = anonymousNames.map((n) => byName.get(n));
    if (targets.some((m) => !m)) return status(NO_SUCH_MEMBER, 'no such member');
    if (targets.some((m) => m.userName === room.root || m.userName === account.name)) {
      return status(NO_PERMISSION, 'the owner and the caller cannot be removed');
    }
    for (const m of targets) room.members.delete(m.userName);
    return app.ok({ status: OK });
  });

  // The root hands the room over before leaving, unless it is the last member.
  app.route('POST', '/brisvane/anonymous-room/leave', (req) => {
    const { account, refused } = caller(req);
    if (refused) return refused;
    const found = roomFor(req, account);
    if (found.refused) return found.refused;
    const { room } = found;
    if (room.root === account.name && room.members.size > 1) return status(NO_PERMISSION, 'the owner must hand over first');
    room.members.delete(account.name);
    if (!room.members.size) s().rooms.delete(room.id);
    return app.ok({ status: OK });
  });
}
