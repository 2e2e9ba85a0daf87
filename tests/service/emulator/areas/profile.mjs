// QR codes (adding a contact, joining a group or anonymous group), short share links, profiles,
// recommendations, the groups two accounts share, and the captcha. Calls carry the bearer login
// token; a user id or account name they name must be the token's own account, else 401. The
// signed calls verify the request signature, and, where signed for an account, that the token
// belongs to it.
import { randomBytes } from 'node:crypto';

function areaState(app) {
  if (!app.state.profile) {
    app.state.profile = {
      qrTokens: new Map(), // QR-code token -> {kind: 'friend', owner} | {kind: 'chatroom' | 'anonymous-chatroom', room}
      rooms: new Map(), // room id -> {anonymous, title, members: Set of names, aliases: Map name -> {displayName, photo}}
      friends: [], // {account, friend}: contacts added by scanning
      detect: new Map(), // short-link key -> share value
      profiles: new Map(), // account name -> {nickname, photo, bio, state, textBubbleColor, illegalAlert, isDelete, isOfficial}
      recommended: { friends: new Map(), business: [], chatrooms: [] },
      captchas: new Map(), // captcha id -> code
    };
  }
  return app.state.profile;
}

const isText = (v) => typeof v === 'string';
const isInteger = (v) => typeof v === 'number' && Number.isInteger(v);
const bodyOf = (req) => (req.json && typeof req.json === 'object' && !Array.isArray(req.json) ? req.json : {});
const newToken = () => randomBytes(12).toString('base64url');
const refusal = (app, message) => ({ refused: app.fail(401, { status: 0, message }) });

function ownerById(app, req, userId) {
  const account = app.auth.token(req);
  if (userId === undefined || String(userId) !== String(account.userId)) {
    return refusal(app, 'token does not belong to this user id');
  }
  return { account };
}

function ownerByName(app, req, name) {
  const account = app.auth.token(req);
  if (!isText(name) || name.toLowerCase() !== account.name) return refusal(app, 'token does not belong to this account');
  return { account };
}

// Signed for an account, with that account's token.
function signedOwner(app, req) {
  const signer = app.auth.signed(req);
  return ownerByName(app, req, signer ?? undefined);
}

function profileOf(app, s, account) {
  const p = s.profiles.get(account.name) ?? {};
  return {
    userName: account.name, userId: account.userId, nickname: p.nickname ?? account.name,
    photo: p.photo ?? '', bio: p.bio ?? '',
  };
}

// The profile of `account` as the batch call reports it to `asker`: the public fields, the
// default key and its date, the post-quantum key version, and the asker's relation to it
// ("contactStatus" 1 while the asker lists it as a friend, 2 otherwise).
function batchProfileOf(app, s, asker, account) {
  const p = s.profiles.get(account.name) ?? {};
  const key = app.state.keys?.defaultKeys.get(account.name);
  const pq = app.state.pqkeys?.published.get(account.name);
  const listed = app.state.contacts?.lists.get(asker.name)?.contacts.find((c) => c.name === account.name);
  const profile = {
    ...profileOf(app, s, account),
    defaultKey: key?.defaultKey ?? '',
    contactStatus: listed && listed.status === 1 ? 1 : 2,
    textBubbleColor: p.textBubbleColor ?? app.state.contacts?.profiles.get(account.name)?.textBubbleColor ?? 0,
    isDelete: p.isDelete ? 1 : 0,
    isOfficial: p.isOfficial ?? 0,
  };
  if (key) profile.createDate = key.createDate;
  if (pq) profile.pqVersion = pq.pqVersion;
  if (p.illegalAlert !== undefined) profile.illegalAlert = p.illegalAlert;
  return profile;
}

export function register(app) {
  const s = () => areaState(app);

  function tokenOf(matches, make) {
    for (const [token, entry] of s().qrTokens) if (matches(entry)) return token;
    const token = newToken();
    s().qrTokens.set(token, make());
    return token;
  }
  function dropTokens(matches) {
    for (const [token, entry] of [...s().qrTokens]) if (matches(entry)) s().qrTokens.delete(token);
  }

  // --- Test commands ---
  // {room, anonymous?, title?, members: [names]}
  app.control('profile.addRoom', ({ room, anonymous, title, members }) => {
    s().rooms.set(Number(room), {
      anonymous: !!anonymous, title: title ?? `room ${room}`,
      members: new Set((members ?? []).map((m) => String(m).toLowerCase())), aliases: new Map(),
    });
    return true;
  });
  // A QR-code token: {token, kind: 'friend', owner}, {token, kind: 'chatroom' | 'anonymous-chatroom', room}, or
  // {token, data} with the "data" the info call answers as it stands.
  app.control('profile.addQrToken', ({ token, ...entry }) => {
    if (entry.owner) entry.owner = String(entry.owner).toLowerCase();
    s().qrTokens.set(token, entry);
    return true;
  });
  app.control('profile.addDetect', ({ key, value }) => { s().detect.set(key, value); return true; });
  // {name, nickname?, photo?, bio?, state?, textBubbleColor?, illegalAlert?, isDelete?, isOfficial?}
  app.control('profile.setProfile', ({ name, ...profile }) => { s().profiles.set(String(name).toLowerCase(), profile); return true; });
  // Another account changes its profile ({name, ...fields as setProfile}): every account that
  // lists it gets the service's remote control of a contact's changed name (type 8), whose
  // handling fetches the contact list again; answers the names told.
  app.control('profile.change', ({ name, ...fields }) => {
    const changed = String(name).toLowerCase();
    s().profiles.set(changed, { ...(s().profiles.get(changed) ?? {}), ...fields });
    const told = [];
    for (const [owner, list] of app.state.contacts?.lists ?? []) {
      if (!list.contacts.some((c) => c.name === changed)) continue;
      app.command('account.addRemoteControl', {
        name: owner, type: 8, content: JSON.stringify({ userName: changed }), start_date: Date.now(), end_date: -1,
        chatroom_id: -1, sender: 'system',
      });
      told.push(owner);
    }
    return told;
  });
  // {friends?: {account: [..]}, business?: [..], chatrooms?: [..]}
  app.control('profile.setRecommended', ({ friends, business, chatrooms }) => {
    const r = s().recommended;
    for (const [account, list] of Object.entries(friends ?? {})) r.friends.set(account.toLowerCase(), list);
    if (business) r.business = business;
    if (chatrooms) r.chatrooms = chatrooms;
    return true;
  });
  app.control('profile.state', () => {
    const st = s();
    return {
      qrTokens: Object.fromEntries(st.qrTokens),
      rooms: Object.fromEntries([...st.rooms].map(([id, r]) => [id, {
        anonymous: r.anonymous, title: r.title, members: [...r.members], aliases: Object.fromEntries(r.aliases),
        anonymousNames: Object.fromEntries(r.anonymousNames ?? []),
      }])),
      friends: st.friends,
      detect: Object.fromEntries(st.detect),
      captchas: Object.fromEntries(st.captchas),
    };
  });

  // --- QR codes ---
  // Anonymous rooms made in the anonymous-room area (chatroom.mjs) are that area's: it describes
  // them, takes their joins and keeps their current token.
  const bridged = (entry) => entry.kind === 'anonymous-chatroom' && Boolean(app.anonymousRooms?.has(entry.room));

  function describe(entry) {
    // A token added with the service's own answer ({token, data}) is answered with it as given.
    if (entry.data !== undefined) return entry.data;
    if (bridged(entry)) return app.anonymousRooms.describe(entry.room);
    if (entry.kind === 'friend') {
      const owner = app.account(entry.owner);
      return owner ? { type: 'friend', ...profileOf(app, s(), owner) } : { type: 'friend', userName: entry.owner };
    }
    const room = s().rooms.get(entry.room);
    return { type: entry.kind, roomId: entry.room, title: room?.title ?? '', memberCount: room?.members.size ?? 0 };
  }

  app.route('GET', '/brisvane/qrcode/info', (req) => {
    const { refused } = ownerById(app, req, req.query.user);
    if (refused) return refused;
    if (!isText(req.query.token) || !req.query.token) return app.fail(400, { status: 0, message: 'token missing' });
    const entry = s().qrTokens.get(req.query.token);
    if (!entry) return app.ok({ status: 11, message: 'invalid qrcode' });
    return app.ok({ status: 1, message: 'ok', data: describe(entry) });
  });

  app.route('POST', '/brisvane/qrcode/action', (req) => {
    const body = bodyOf(req);
    const { account, refused } = ownerById(app, req, body.userId);
    if (refused) return refused;
    if (!isText(body.token) || !body.token) return app.fail(400, { status: 0, message: 'token missing' });
    for (const key of ['photo', 'displayName']) {
      if (body[key] !== undefined && !isText(body[key])) return app.fail(400, { status: 0, message: `${key} must be text` });
    }
    const entry = s().qrTokens.get(body.token);
    if (!entry) return app.ok({ status: 11, message: 'invalid qrcode' });
    if (entry.kind === 'friend') {
      if (entry.owner === account.name) return app.ok({ status: 12, message: 'cannot add yourself' });
      s().friends.push({ account: account.name, friend: entry.owner });
      return app.ok({ status: 1, message: 'ok', data: describe(entry) });
    }
    if (bridged(entry)) return app.anonymousRooms.join(entry.room, account, { displayName: body.displayName, photo: body.photo });
    const room = s().rooms.get(entry.room);
    if (!room) return app.ok({ status: 5, message: 'no such chatroom' });
    if (room.anonymous) {
      // A nickname another member of the room goes by is refused (38).
      const wanted = body.displayName ?? account.name;
      const taken = [...room.aliases].some(([name, a]) => name !== account.name && a.displayName === wanted);
      if (taken) return app.ok({ status: 38, message: 'nickname already taken' });
      const alias = { displayName: wanted };
      if (body.photo !== undefined) alias.photo = body.photo;
      room.aliases.set(account.name, alias);
      room.members.add(account.name);
      // The per-group name the member acts under.
      if (!room.anonymousNames) room.anonymousNames = new Map();
      if (!room.anonymousNames.has(account.name)) {
        room.anonymousNames.set(account.name, `anonymous_${randomBytes(4).toString('hex')}`);
      }
      const anonymousName = room.anonymousNames.get(account.name);
      return app.ok({ status: 1, message: 'ok', data: { ...describe(entry), anonymousName } });
    }
    room.members.add(account.name);
    return app.ok({ status: 1, message: 'ok', data: describe(entry) });
  });

  // Join-group tokens of a group ("chatroom") or anonymous group ("anonymous-chatroom"): the
  // anonymous form names its room in the "anonymous-chatroom" header as well.
  for (const kind of ['chatroom', 'anonymous-chatroom']) {
    const anonymous = kind === 'anonymous-chatroom';
    const path = `/brisvane/qrcode/${kind}`;
    const roomOf = (req, account, roomId) => {
      if (!isInteger(roomId)) return { reply: app.fail(400, { status: 0, message: 'room missing' }) };
      if (anonymous && req.headers['anonymous-chatroom'] !== String(roomId)) {
        return { reply: app.fail(400, { status: 0, message: 'anonymous-chatroom header missing' }) };
      }
      if (anonymous && app.anonymousRooms?.has(roomId)) {
        if (!app.anonymousRooms.isMember(roomId, account.name)) return { reply: app.ok({ status: 6, message: 'not a member' }) };
        return { room: null };
      }
      const room = s().rooms.get(roomId);
      if (!room || room.anonymous !== anonymous) return { reply: app.ok({ status: 5, message: 'no such chatroom' }) };
      if (!room.members.has(account.name)) return { reply: app.ok({ status: 6, message: 'not a member' }) };
      return { room };
    };
    const sameRoom = (roomId) => (e) => e.kind === kind && e.room === roomId;
    const queryRoom = (req) => (/^[0-9]+$/.test(req.query.room ?? '') ? Number(req.query.room) : undefined);

    app.route('POST', path, (req) => {
      const body = bodyOf(req);
      const { account, refused } = ownerById(app, req, body.userId);
      if (refused) return refused;
      const { reply } = roomOf(req, account, body.room);
      if (reply) return reply;
      dropTokens(sameRoom(body.room));
      const token = tokenOf(sameRoom(body.room), () => ({ kind, room: body.room }));
      if (anonymous) app.anonymousRooms?.tokenChanged(body.room, token);
      return app.ok({ status: 1, message: 'ok', data: { token, room: body.room } });
    });
    app.route('GET', path, (req) => {
      const { account, refused } = ownerById(app, req, req.query.user);
      if (refused) return refused;
      const roomId = queryRoom(req);
      const { reply } = roomOf(req, account, roomId);
      if (reply) return reply;
      const token = tokenOf(sameRoom(roomId), () => ({ kind, room: roomId }));
      return app.ok({ status: 1, message: 'ok', data: { token, room: roomId } });
    });
    app.route('DELETE', path, (req) => {
      const { account, refused } = ownerById(app, req, req.query.user);
      if (refused) return refused;
      const roomId = queryRoom(req);
      const { reply } = roomOf(req, account, roomId);
      if (reply) return reply;
      dropTokens(sameRoom(roomId));
      if (anonymous) app.anonymousRooms?.tokenChanged(roomId, '');
      return app.ok({ status: 1, message: 'ok' });
    });
  }

  const ownFriendToken = (name) => (e) => e.kind === 'friend' && e.owner === name;
  app.route('GET', '/brisvane/qrcode/friend', (req) => {
    const { account, refused } = ownerById(app, req, req.query.user);
    if (refused) return refused;
    const token = tokenOf(ownFriendToken(account.name), () => ({ kind: 'friend', owner: account.name }));
    return app.ok({ status: 1, message: 'ok', data: { token } });
  });
  app.route('POST', '/brisvane/qrcode/friend', (req) => {
    const { account, refused } = ownerById(app, req, bodyOf(req).userId);
    if (refused) return refused;
    dropTokens(ownFriendToken(account.name));
    const token = tokenOf(ownFriendToken(account.name), () => ({ kind: 'friend', owner: account.name }));
    return app.ok({ status: 1, message: 'ok', data: { token } });
  });

  // --- Short links ---
  app.route('POST', '/web/detect/info', (req) => {
    app.auth.token(req);
    const { value } = bodyOf(req);
    if (!isText(value) || !value) return app.ok({ status: 0, message: 'value missing' });
    let key = [...s().detect].find(([, v]) => v === value)?.[0];
    if (!key) {
      key = randomBytes(6).toString('base64url');
      s().detect.set(key, value);
    }
    // The key at the top level, as clients read it; also under "data" for older readers.
    return app.ok({ status: 1, message: 'ok', key, data: { key } });
  });

  app.route('GET', '/portal/detect/info', (req) => {
    app.auth.token(req);
    if (!isText(req.query.key) || !req.query.key) return app.fail(400, { status: 0, message: 'key missing' });
    if (!s().detect.has(req.query.key)) return app.ok({ status: 14, message: 'no such link' });
    const value = s().detect.get(req.query.key);
    return app.ok({ status: 1, message: 'ok', value, data: { value } });
  });

  // --- Profiles ---
  app.route('POST', '/brisvane/profile/name/batch/get', (req) => {
    const body = bodyOf(req);
    const { refused } = ownerById(app, req, body.userId);
    if (refused) return refused;
    if (!Array.isArray(body.userNames) || !body.userNames.every(isText)) {
      return app.fail(400, { status: 0, message: 'userNames missing' });
    }
    if (body.userNames.length === 0) return app.ok({ status: 0, message: 'userNames empty' });
    const asker = app.auth.token(req);
    const found = body.userNames.map((n) => app.account(n)).filter(Boolean);
    return app.ok({ status: 1, message: 'ok', data: found.map((a) => batchProfileOf(app, s(), asker, a)) });
  });

  app.route('GET', '/brisvane/profile/name/get', (req) => {
    app.auth.token(req);
    if (!isText(req.query.user) || !req.query.user) return app.fail(400, { status: 0, message: 'user missing' });
    const account = app.account(req.query.user);
    if (!account) return app.ok({ status: 4, message: 'no such user' });
    return app.ok({ status: 1, message: 'ok', data: profileOf(app, s(), account) });
  });

  app.route('GET', '/api/v5/profile/state', (req) => {
    const { account, refused } = signedOwner(app, req);
    if (refused) return refused;
    const state = s().profiles.get(account.name)?.state ?? 'normal';
    if (state === 'deleted') return app.ok({ status: 601, message: 'account deleted' });
    // The profile fields stand at the top level of this reply, with the account's JWT for the
    // services that take one (the call signalling).
    const p = s().profiles.get(account.name) ?? {};
    return app.ok({ status: 1, message: 'ok', ...profileOf(app, s(), account), ...p, state, jwt: app.auth.issueJwt(account) });
  });

  // --- Recommendations ---
  app.route('GET', '/brisvane/recommend/friend/:userId', (req) => {
    const { account, refused } = ownerById(app, req, req.params.userId);
    if (refused) return refused;
    return app.ok({ status: 1, message: 'ok', data: s().recommended.friends.get(account.name) ?? [] });
  });
  app.route('GET', '/brisvane/recommend/business', (req) => {
    const { refused } = ownerByName(app, req, req.headers['user_name']);
    if (refused) return refused;
    return app.ok({ status: 1, message: 'ok', list: s().recommended.business });
  });
  app.route('GET', '/brisvane/recommend/chatroom', (req) => {
    const { refused } = ownerByName(app, req, req.headers['user_name']);
    if (refused) return refused;
    return app.ok({ status: 1, message: 'ok', list: s().recommended.chatrooms });
  });

  app.route('GET', '/api/v4/contact/common/chatroom', (req) => {
    const { account, refused } = signedOwner(app, req);
    if (refused) return refused;
    if (!isText(req.query.targetName) || !req.query.targetName) return app.fail(400, { status: 0, message: 'targetName missing' });
    const target = app.account(req.query.targetName);
    if (!target) return app.ok({ status: 4, message: 'no such user' });
    const rooms = [...s().rooms].filter(([, r]) => !r.anonymous && r.members.has(account.name) && r.members.has(target.name));
    return app.ok({ status: 1, message: 'ok', data: rooms.map(([id, r]) => ({ roomId: id, title: r.title })) });
  });

  // --- Captcha: signed over time stamp and nonce, no account ---
  app.route('GET', '/api/v4/captcha', (req) => {
    app.auth.signed(req);
    const captchaId = randomBytes(8).toString('hex');
    const code = String(Math.floor(1000 + Math.random() * 9000));
    s().captchas.set(captchaId, code);
    // A tiny PNG stands in for the picture of the code.
    const image = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';
    return app.ok({ status: 1, message: 'ok', data: { captchaId, image: `data:image/png;base64,${image}` } });
  });
}
