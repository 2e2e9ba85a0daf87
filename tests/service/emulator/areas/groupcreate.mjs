// Group creation, sub-groups and temporary groups. A group is created with the bearer login token
// ("/api/v4/"); sub-groups and temporary groups belong to the newer area ("/api/v5/"), whose calls
// are signed for the account named by their JWT, and the sub-group calls also name the account's
// device ("device_uuid"). A group made with a key hands it in wrapped (RSA, PKCS #1 v1.5) with the
// service's group public key and the request id that the groups area gave out with it; the key
// is unwrapped and kept. Every group made here is also a group of the groups area (groups.mjs). Refused creations answer a 4xx status with {status, message}; the other
// calls answer their refusals as {status, message} with 200.
import { unwrapGroupKey } from '../lib/groupkey.mjs';

const OK = 1;
const BAD_FIELD = 2;
const NO_SUCH_ACCOUNT = 3;
const NO_SUCH_GROUP = 4;
const NO_PERMISSION = 31;
const UNKNOWN_REQUEST = 41;
const KEY_UNREADABLE = 42;

function areaState(app) {
  if (!app.state.groupcreate) {
    app.state.groupcreate = {
      groups: new Map(), // id text -> group
      nextId: 880001,
      usedRequests: new Set(), // request ids of the group public key already used for a creation
    };
  }
  return app.state.groupcreate;
}

const lower = (name) => String(name ?? '').toLowerCase();
const isText = (v) => typeof v === 'string';
const isNumber = (v) => typeof v === 'number' && Number.isFinite(v);
const isInteger = (v) => typeof v === 'number' && Number.isInteger(v);
const bodyOf = (req) => (req.json && typeof req.json === 'object' && !Array.isArray(req.json) ? req.json : {});
const status = (code, message) => ({ status: 200, json: { status: code, message } });
const refuse = (httpStatus, code, message) => ({ status: httpStatus, json: { status: code, message } });

// The service's RSA pair for group keys lives with the groups area, which hands out the public
// key and the request ids; a creation only reads them.
function groupKeyOf(app, s, account, { requestId, encryptedChatKey }) {
  const ask = app.state.groups?.requests?.get(requestId);
  if (!isText(requestId) || !ask || ask.account !== account.name || ask.roomId !== null || s.usedRequests.has(requestId)) {
    return { refused: refuse(400, UNKNOWN_REQUEST, 'unknown requestId') };
  }
  const chatKey = unwrapGroupKey(app.state.groups?.keyPair?.privateKey, encryptedChatKey);
  if (chatKey === null) return { refused: refuse(400, KEY_UNREADABLE, 'encryptedChatKey unreadable') };
  s.usedRequests.add(requestId);
  return { chatKey };
}

function memberOf(app, name) {
  const account = app.account(name);
  return { userName: lower(name), userId: account?.userId ?? null, position: 0 };
}

// The record of a group as the creation reply and the state command show it.
function recordOf(group) {
  const record = {
    id: group.id,
    title: group.title,
    photo: group.photo,
    backgroundImg: group.backgroundImg,
    members: [...group.members.values()],
    root: group.root,
    adminLevel: group.adminLevel,
    messageSurvivalLimit: group.messageSurvivalLimit,
    switchChat: group.switchChat,
  };
  if (group.speakingFrequency !== null) record.speakingFrequency = group.speakingFrequency;
  if (group.keyVer !== null) record.keyVer = group.keyVer;
  if (group.kind === 'sub') {
    record.mainChatroomId = group.mainChatroomId;
    record.isPrivate = group.isPrivate;
  }
  if (group.kind === 'temp' && group.disbandTimestamp !== null) record.disbandTimestamp = group.disbandTimestamp;
  return record;
}

// Checks the fields every creation carries; answers a refusal or null.
function badCreationFields(body) {
  const problems = [];
  if (!isText(body.title) || !body.title) problems.push('title');
  if (!isNumber(body.messageSurvivalLimit)) problems.push('messageSurvivalLimit');
  if (!Array.isArray(body.invitees) || !body.invitees.every(isText)) problems.push('invitees');
  if (!isNumber(body.adminLevel)) problems.push('adminLevel');
  if (typeof body.switchChat !== 'boolean') problems.push('switchChat');
  if ('photo' in body && !isText(body.photo)) problems.push('photo');
  if ('backgroundImg' in body && !isText(body.backgroundImg)) problems.push('backgroundImg');
  if ('speakingFrequency' in body && (!isInteger(body.speakingFrequency) || body.speakingFrequency < 0)) {
    problems.push('speakingFrequency');
  }
  return problems.length ? refuse(400, BAD_FIELD, `missing or malformed: ${problems.join(', ')}`) : null;
}

export function register(app) {
  const s = () => areaState(app);

  // The account of a newer-area call: the signature must name the JWT's account.
  function signedCaller(req, { device = false } = {}) {
    const signer = app.auth.signed(req);
    const account = app.auth.jwt(req);
    if (signer === null || lower(signer) !== account.name) {
      return { refused: app.fail(401, { status: 0, message: 'x-username does not match the jwt' }) };
    }
    if (device && (!account.uuid || !app.isDevice(account, req.headers['device_uuid']))) {
      return { refused: app.fail(401, { status: 0, message: 'unknown device' }) };
    }
    return { account };
  }

  function makeGroup(kind, account, body, extra = {}) {
    const id = s().nextId++;
    const members = new Map([[account.name, memberOf(app, account.name)]]);
    for (const name of body.invitees) if (!members.has(lower(name))) members.set(lower(name), memberOf(app, name));
    const group = {
      id,
      kind,
      title: body.title,
      root: account.name,
      members,
      photo: body.photo ?? '',
      backgroundImg: body.backgroundImg ?? '',
      adminLevel: body.adminLevel,
      messageSurvivalLimit: body.messageSurvivalLimit,
      speakingFrequency: body.speakingFrequency ?? null,
      switchChat: body.switchChat,
      keyVer: null,
      chatKey: null,
      mainChatroomId: null,
      isPrivate: false,
      disbandTimestamp: null,
      ...extra,
    };
    s().groups.set(String(id), group);
    // The new group is a group like any other from now on: its data, members, membership calls
    // and key (which reaches each member as its own copy) are the groups area's.
    const invited = [...members.keys()].filter((n) => n !== account.name);
    app.command('groups.create', {
      id, title: group.title, root: account.name, members: invited,
      keyVer: group.keyVer, chatKey: group.chatKey,
      // A group made with a key of its own encrypts with it.
      encryptMode: group.chatKey !== null ? 'GROUP_ENCRYPT' : null,
      // Everyone joined when the group was made.
      joinTime: Date.now(),
    });
    // Each member made part of the group hears of it at once (remote control 10), as from an
    // invitation; the creator's own client stored the group with the reply.
    for (const name of invited) app.issueRemoteControl?.(name, { type: 10, chatroomId: id });
    return group;
  }

  // The key fields come together or not at all.
  function keyFieldsOf(account, body) {
    const given = ['keyVer', 'encryptedChatKey', 'requestId'].filter((k) => k in body);
    if (given.length === 0) return { keyVer: null, chatKey: null };
    if (given.length !== 3 || !isInteger(body.keyVer)) {
      return { refused: refuse(400, BAD_FIELD, 'keyVer, encryptedChatKey and requestId go together') };
    }
    const { chatKey, refused } = groupKeyOf(app, s(), account, body);
    if (refused) return { refused };
    return { keyVer: body.keyVer, chatKey };
  }

  function unknownInvitee(body) {
    const unknown = body.invitees.find((name) => !app.account(name));
    return unknown === undefined ? null : refuse(400, NO_SUCH_ACCOUNT, `unknown invitee ${unknown}`);
  }

  const subGroupOf = (id) => {
    const group = s().groups.get(String(id));
    return group && group.kind === 'sub' ? group : null;
  };
  const mainGroupOf = (id) => {
    const group = s().groups.get(String(id));
    return group && group.kind === 'group' ? group : null;
  };

  // --- Test commands ---
  // A group made as if created earlier: {root, members: [names], title?, kind? ("group", "sub",
  // "temp"), mainChatroomId? and isPrivate? (sub-groups)}; answers its record.
  app.control('groupcreate.seed', ({ root, members = [], title, kind = 'group', mainChatroomId, isPrivate = false }) => {
    const account = app.account(root);
    if (!account) throw new Error(`unknown account ${root}`);
    if (kind === 'sub' && !mainGroupOf(mainChatroomId)) throw new Error(`no main group ${mainChatroomId}`);
    const body = { title: title ?? 'seeded', invitees: members, adminLevel: 0, messageSurvivalLimit: 0, switchChat: true };
    const extra = kind === 'sub' ? { mainChatroomId: Number(mainChatroomId), isPrivate: Boolean(isPrivate) } : {};
    return recordOf(makeGroup(kind, account, body, extra));
  });
  // A group as the service keeps it, with its unwrapped key; null when there is none.
  app.control('groupcreate.state', ({ id }) => {
    const group = s().groups.get(String(id));
    return group ? { ...recordOf(group), kind: group.kind, chatKey: group.chatKey } : null;
  });

  // --- Creation ---
  app.route('POST', '/api/v4/chatroom', (req) => {
    const account = app.auth.token(req);
    if (lower(req.headers['x-username']) !== account.name) {
      return app.fail(401, { status: 0, message: 'x-username does not match the token' });
    }
    const body = bodyOf(req);
    const refused = badCreationFields(body) ?? unknownInvitee(body);
    if (refused) return refused;
    if ('mainChatroomId' in body || 'isPrivate' in body) {
      return refuse(400, BAD_FIELD, 'sub-groups are created under /api/v5/sub-chatroom');
    }
    const key = keyFieldsOf(account, body);
    if (key.refused) return key.refused;
    const group = makeGroup('group', account, body, { keyVer: key.keyVer, chatKey: key.chatKey });
    return app.ok({ status: OK, chatRoomData: recordOf(group) });
  });

  app.route('POST', '/api/v5/sub-chatroom', (req) => {
    const { account, refused: unauthorized } = signedCaller(req);
    if (unauthorized) return unauthorized;
    const body = bodyOf(req);
    const refused = badCreationFields(body) ?? unknownInvitee(body);
    if (refused) return refused;
    if (!isInteger(body.mainChatroomId) || typeof body.isPrivate !== 'boolean') {
      return refuse(400, BAD_FIELD, 'mainChatroomId and isPrivate are required');
    }
    const main = mainGroupOf(body.mainChatroomId);
    if (!main || !main.members.has(account.name)) return refuse(400, NO_SUCH_GROUP, 'no such main group');
    const outsider = body.invitees.find((name) => !main.members.has(lower(name)));
    if (outsider !== undefined) return refuse(400, NO_PERMISSION, `${outsider} is not a member of the main group`);
    const key = keyFieldsOf(account, body);
    if (key.refused) return key.refused;
    const group = makeGroup('sub', account, body, {
      keyVer: key.keyVer, chatKey: key.chatKey, mainChatroomId: main.id, isPrivate: body.isPrivate,
    });
    return app.ok({ status: OK, chatRoomData: recordOf(group) });
  });

  app.route('POST', '/api/v5/temp-chatroom', (req) => {
    const { account, refused: unauthorized } = signedCaller(req);
    if (unauthorized) return unauthorized;
    const body = bodyOf(req);
    const refused = badCreationFields(body) ?? unknownInvitee(body);
    if (refused) return refused;
    if ('disbandTimestamp' in body && !isInteger(body.disbandTimestamp)) {
      return refuse(400, BAD_FIELD, 'disbandTimestamp must be an integer');
    }
    const group = makeGroup('temp', account, body, { disbandTimestamp: body.disbandTimestamp ?? null });
    return app.ok({ status: OK, chatRoomData: recordOf(group) });
  });

  app.route('PUT', '/api/v5/temp-chatroom', (req) => {
    const { account, refused } = signedCaller(req);
    if (refused) return refused;
    const { chatroomId, disbandTimestamp } = bodyOf(req);
    if (!isInteger(chatroomId) || !isInteger(disbandTimestamp)) {
      return app.fail(400, { status: 0, message: 'chatroomId and disbandTimestamp are required' });
    }
    const group = s().groups.get(String(chatroomId));
    if (!group || group.kind !== 'temp' || !group.members.has(account.name)) return status(NO_SUCH_GROUP, 'no such group');
    if (group.root !== account.name) return status(NO_PERMISSION, 'only the owner sets the disband time');
    group.disbandTimestamp = disbandTimestamp;
    return app.ok({ status: OK, chatroomId: group.id, disbandTimestamp });
  });

  // --- Sub-groups ---
  app.route('GET', '/api/v5/sub-chatroom', (req) => {
    const { account, refused } = signedCaller(req, { device: true });
    if (refused) return refused;
    if (!/^[0-9]+$/.test(req.query.chatroomId ?? '')) {
      return app.fail(400, { status: 0, message: 'chatroomId is required' });
    }
    const main = mainGroupOf(req.query.chatroomId);
    if (!main || !main.members.has(account.name)) return status(NO_SUCH_GROUP, 'no such group');
    // The sub-groups the caller joined, then the public and the private ones it has not; private
    // sub-groups the caller is not in are seen only by the main group's owner.
    const entry = (g) => ({
      id: g.id, title: g.title, isPrivate: g.isPrivate, memberCount: g.members.size, photoKey: g.photo,
      backgroundImg: g.backgroundImg, mainChatroomId: g.mainChatroomId, adminLevel: g.adminLevel,
      messageSurvivalLimit: g.messageSurvivalLimit, position: g.root === account.name ? 11 : 0,
    });
    const subs = [...s().groups.values()].filter((g) => g.kind === 'sub' && g.mainChatroomId === main.id);
    const joined = subs.filter((g) => g.members.has(account.name));
    const others = subs.filter((g) => !g.members.has(account.name));
    const subChatrooms = {
      joined: joined.map(entry),
      public: others.filter((g) => !g.isPrivate).map(entry),
      private: others.filter((g) => g.isPrivate && main.root === account.name).map(entry),
    };
    return app.ok({ status: OK, subChatrooms });
  });

  app.route('POST', '/api/v5/sub-chatroom/disband', (req) => {
    const { account, refused } = signedCaller(req, { device: true });
    if (refused) return refused;
    const { mainChatroomId, subChatroomIds } = bodyOf(req);
    if (!isInteger(mainChatroomId) || !Array.isArray(subChatroomIds) || !subChatroomIds.every(isInteger)) {
      return app.fail(400, { status: 0, message: 'mainChatroomId and subChatroomIds are required' });
    }
    const main = mainGroupOf(mainChatroomId);
    if (!main || !main.members.has(account.name)) return status(NO_SUCH_GROUP, 'no such group');
    if (main.root !== account.name) return status(NO_PERMISSION, 'only the owner of the main group disbands');
    const subs = subChatroomIds.map(subGroupOf);
    if (subs.some((g) => !g || g.mainChatroomId !== main.id)) return status(NO_SUCH_GROUP, 'no such sub-group');
    for (const g of subs) s().groups.delete(String(g.id));
    return app.ok({ status: OK });
  });

  app.route('POST', '/api/v5/sub-chatroom/kick', (req) => {
    const { account, refused } = signedCaller(req, { device: true });
    if (refused) return refused;
    const { subChatroomId, targetUsernames } = bodyOf(req);
    if (!isInteger(subChatroomId) || !Array.isArray(targetUsernames) || !targetUsernames.every(isText)) {
      return app.fail(400, { status: 0, message: 'subChatroomId and targetUsernames are required' });
    }
    const sub = subGroupOf(subChatroomId);
    if (!sub || !sub.members.has(account.name)) return status(NO_SUCH_GROUP, 'no such sub-group');
    if (sub.root !== account.name) return status(NO_PERMISSION, 'only the owner removes members');
    if (targetUsernames.some((name) => lower(name) === sub.root)) return status(NO_PERMISSION, 'the owner stays');
    for (const name of targetUsernames) sub.members.delete(lower(name));
    return app.ok({ status: OK });
  });

  app.route('POST', '/api/v5/sub-chatroom/leave', (req) => {
    const { account, refused } = signedCaller(req, { device: true });
    if (refused) return refused;
    const { chatroomId } = bodyOf(req);
    if (!isInteger(chatroomId)) return app.fail(400, { status: 0, message: 'chatroomId is required' });
    const sub = subGroupOf(chatroomId);
    if (!sub || !sub.members.has(account.name)) return status(NO_SUCH_GROUP, 'no such sub-group');
    if (sub.root === account.name) return status(NO_PERMISSION, 'the owner cannot leave');
    sub.members.delete(account.name);
    return app.ok({ status: OK });
  });

  app.route('POST', '/api/v5/sub-chatroom/join', (req) => {
    const { account, refused } = signedCaller(req, { device: true });
    if (refused) return refused;
    const { chatroomId } = bodyOf(req);
    if (!isInteger(chatroomId)) return app.fail(400, { status: 0, message: 'chatroomId is required' });
    const sub = subGroupOf(chatroomId);
    const main = sub && mainGroupOf(sub.mainChatroomId);
    if (!sub || !main || !main.members.has(account.name)) return status(NO_SUCH_GROUP, 'no such sub-group');
    if (sub.isPrivate && !sub.members.has(account.name)) return status(NO_PERMISSION, 'private sub-group');
    if (!sub.members.has(account.name)) sub.members.set(account.name, memberOf(app, account.name));
    return app.ok({ status: OK });
  });
}
