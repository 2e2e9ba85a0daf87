// Anonymous rooms: groups whose members appear under a per-group name the service gives them
// ("anonymousName") with a nickname and photo of their own. A room is created with its first
// group key, which the creator wraps with the service's group public key (RSA, PKCS #1 v1.5; the
// key pair and the request ids it hands out belong to the groups area, GET
// "/api/v4/chatroom/public-key"); the service unwraps and keeps it. Every call carries the bearer
// login token and names the account in the body's "userName", which must be the token's own; a
// call about an existing room names it in the header "anonymous-chatroom".
//
// Every room is also an anonymous group of the groups area (groups.mjs), which serves its data,
// member list, settings and key copies, and of the message area, which routes its topic
// "anonymous/<id>/MessageBox" to the members; its join tokens are the QR-code area's
// (profile.mjs), which hands joins and code lookups of these rooms to this area.
import { randomBytes } from 'node:crypto';
import { unwrapGroupKey } from '../lib/groupkey.mjs';

const OK = 1;
const NO_SUCH_ROOM = 4;
const NO_PERMISSION = 31;
const NO_SUCH_MEMBER = 35;
const UNKNOWN_REQUEST = 41;
const KEY_UNREADABLE = 42;

const NICKNAME_TAKEN = 38;
const CANNOT_JOIN = 57;

const ADMIN = 9;
const JOIN_BY_CODE = 16; // permission bit: members may join by invitation link and QR code
const MADE = 90; // remote controls: an anonymous room made, joined
const JOINED = 91;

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

  // --- The room as a group of the other areas ---
  const group = (room) => app.command('groups.state', { id: room.id });
  const mirrorMember = (room, m) => app.command('groups.anonymousMember', {
    id: room.id, account: m.userName, anonymousName: m.anonymousName, displayName: m.nickname, photoKey: m.userPhoto,
  });
  // The members' clients reload the member list on the service's announcement over the user web socket.
  function announceMembers(room, except) {
    for (const name of room.members.keys()) {
      if (name === except) continue;
      app.userSocket?.emit(name, '/announcement', { type: 'anonymous', target: room.id, payload: { remoteControlType: 97 } });
    }
  }
  // Made or joined: the account's computers hear of it by a remote control (90 made, 91 joined).
  function tellOwnComputers(room, member, type) {
    app.issueRemoteControl?.(member.userName, {
      type, chatroomId: room.id, content: { title: room.title, anonymousName: member.anonymousName },
    });
  }
  function setToken(room, token) {
    room.qrcodeToken = token;
    app.command('groups.set', { id: room.id, fields: { qrcodeToken: token || null } });
  }
  function opened(room) {
    const members = [...room.members.keys()].filter((name) => name !== room.root);
    app.command('groups.create', {
      id: room.id, title: room.title, root: room.root, members, anonymous: true, adminLevel: room.adminLevel,
      photoKey: room.roomPhoto, keyVer: room.keyVer, chatKey: room.chatKey,
      encryptMode: room.chatKey !== null ? 'GROUP_ENCRYPT' : null,
    });
    app.command('groups.update', { id: room.id, messageSurvivalLimit: room.messageSurvivalLimit });
    app.command('groups.set', { id: room.id, fields: { introduction: room.introduction, backgroundImg: room.backgroundImg } });
    for (const m of room.members.values()) mirrorMember(room, m);
    const token = randomBytes(12).toString('base64url');
    app.command('profile.addQrToken', { token, kind: 'anonymous-chatroom', room: room.id });
    setToken(room, token);
  }
  function settingsChanged(room) {
    app.command('groups.update', { id: room.id, title: room.title, photoKey: room.roomPhoto });
    app.command('groups.set', { id: room.id, fields: { introduction: room.introduction, backgroundImg: room.backgroundImg } });
  }
  function removed(room, member) {
    app.command('groups.anonymousMember', { id: room.id, account: member.userName, remove: true });
    if (!room.members.size) app.command('groups.close', { id: room.id });
  }

  // What the QR-code area asks of these rooms.
  app.anonymousRooms = {
    has: (id) => s().rooms.has(Number(id)),
    isMember: (id, name) => Boolean(s().rooms.get(Number(id))?.members.has(lower(name))),
    // The code information of a room: type 5, its id as "creator".
    describe(id) {
      const room = s().rooms.get(Number(id));
      return {
        type: 5, creator: room.id, title: room.title, photoKey: room.roomPhoto, memberCount: room.members.size,
        introduction: room.introduction, classification: room.classification,
      };
    },
    // A join by code: open only while the permission bits let members in by link and QR code;
    // a nickname another member goes by is refused (38), as is a closed link (57).
    join(id, account, { displayName, photo }) {
      const room = s().rooms.get(Number(id));
      if (!room) return status(5, 'no such chatroom');
      const adminLevel = group(room)?.adminLevel ?? room.adminLevel;
      if (!(adminLevel & JOIN_BY_CODE)) return status(CANNOT_JOIN, 'joining by code is closed');
      const nickname = isText(displayName) && displayName ? displayName : account.name;
      const taken = [...room.members.values()].some((m) => m.userName !== account.name && m.nickname === nickname);
      if (taken) return status(NICKNAME_TAKEN, 'nickname already taken');
      let member = room.members.get(account.name);
      if (!member) {
        member = memberOf(account.name, nickname, { userPhoto: isText(photo) ? photo : '' });
        room.members.set(account.name, member);
      } else {
        member.nickname = nickname;
        if (isText(photo)) member.userPhoto = photo;
      }
      mirrorMember(room, member);
      tellOwnComputers(room, member, JOINED);
      announceMembers(room, account.name);
      const joined = { roomId: room.id, anonymousName: member.anonymousName };
      return app.ok({ status: OK, message: 'ok', data: { ...describe(room), ...joined } });
    },
    tokenChanged(id, token) {
      const room = s().rooms.get(Number(id));
      if (room) setToken(room, token);
    },
  };
  const describe = (room) => app.anonymousRooms.describe(room.id);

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
  // {id?, root, title?, adminLevel?, members?: [{account, nickname?, position?}]}; answers the room.
  app.control('chatroom.create', (args) => {
    const id = args.id ?? s().nextId++;
    const members = new Map([[lower(args.root), memberOf(args.root, args.rootNickname ?? 'owner')]]);
    for (const m of args.members ?? []) {
      members.set(lower(m.account), memberOf(m.account, m.nickname ?? m.account, { position: m.position ?? 0 }));
    }
    const room = {
      id, root: lower(args.root), title: args.title ?? `room ${id}`, introduction: '', roomPhoto: '', backgroundImg: '',
      classification: null, adminLevel: args.adminLevel ?? 0, messageSurvivalLimit: 0, keyVer: null, chatKey: null, members,
    };
    s().rooms.set(id, room);
    opened(room);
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
    opened(room);
    tellOwnComputers(room, creator, MADE);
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
    mirrorMember(found.room, found.member);
    announceMembers(found.room, account.name);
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
    settingsChanged(found.room);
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
    for (const m of targets) {
      room.members.delete(m.userName);
      removed(room, m);
      app.issueRemoteControl?.(m.userName, { type: 93, chatroomId: room.id });
    }
    announceMembers(room, account.name);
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
    removed(room, found.member);
    if (!room.members.size) s().rooms.delete(room.id);
    announceMembers(room, account.name);
    return app.ok({ status: OK });
  });
}
