// Tags, bots in groups, reports of illegal content and the account's privacy settings. Every
// call carries the bearer login token; a user id or account name that the call names (body,
// query, path or "user_name" header) must be the token's own account, else 401.

const SETTING_KEYS = ['filterMessage', 'preventSearch', 'preventInviteChatroom'];

function areaState(app) {
  if (!app.state.tags) {
    app.state.tags = {
      settings: new Map(), // account -> {filterMessage, preventSearch, preventInviteChatroom}
      tags: new Map(), // account -> Map tagId -> {tagId, tagName, targets: [{userId, type}]}
      nextTagId: 100,
      bots: new Set(), // bot account names without "@"
      rooms: new Map(), // room id -> {members: Set of account names, bots: Map bot name -> position}
      reports: [], // {account, isGroup, targetId, illegalType, descripition?, attach?}
    };
  }
  return app.state.tags;
}

const isText = (v) => typeof v === 'string';
const isInteger = (v) => typeof v === 'number' && Number.isInteger(v);
const bodyOf = (req) => (req.json && typeof req.json === 'object' && !Array.isArray(req.json) ? req.json : {});

function refuse(app, message) {
  return { refused: app.fail(401, { status: 0, message }) };
}

// The token's account, which must carry the user id given.
function ownerById(app, req, userId) {
  const account = app.auth.token(req);
  if (userId === undefined || String(userId) !== String(account.userId)) {
    return refuse(app, 'token does not belong to this user id');
  }
  return { account };
}

// The token's account, which must be the one named.
function ownerByName(app, req, name) {
  const account = app.auth.token(req);
  if (!isText(name) || name.toLowerCase() !== account.name) return refuse(app, 'token does not belong to this account');
  return { account };
}

function tagsOf(s, name) {
  if (!s.tags.has(name)) s.tags.set(name, new Map());
  return s.tags.get(name);
}

const memberKey = (t) => `${t.type}#${t.userId}`;

// Members as the service reads them: {userId, type} with a type number.
function checkTargets(targets) {
  if (!Array.isArray(targets)) return 'targets missing';
  for (const t of targets) {
    if (!t || typeof t !== 'object' || t.userId === undefined || t.userId === null || !isInteger(t.type)) {
      return 'malformed target';
    }
  }
  return null;
}

function plainTag(tag) {
  return { tagId: tag.tagId, tagName: tag.tagName, memberCount: tag.targets.length, targets: tag.targets };
}

// A tag as the tag-contact list answers it: each member {id, type, userName}, the name being the
// person's or bot's account name, or the group's title.
function listedTag(app, s, tag) {
  const nameOf = (t) => {
    if (t.type === 2) return s.rooms.get(Number(t.userId))?.title ?? '';
    const account = [...app.state.accounts.values()].find((a) => String(a.userId) === String(t.userId));
    return account?.name ?? '';
  };
  return { tagId: tag.tagId, tagName: tag.tagName, targets: tag.targets.map((t) => ({ id: t.userId, type: t.type, userName: nameOf(t) })) };
}

// The service's status for a tag that no longer exists.
const TAG_NOT_FOUND = 800;

export function register(app) {
  const s = () => areaState(app);

  // --- Test commands ---
  // Publishes bot accounts: {names: ["@shop", ...]}.
  app.control('tags.addBots', ({ names }) => {
    for (const name of names ?? []) s().bots.add(String(name).replace(/^@/, '').toLowerCase());
    return [...s().bots];
  });
  // A group with its members and bots: {room, members: [names], bots?: {name: position}}.
  app.control('tags.addRoom', ({ room, members, bots, title }) => {
    s().rooms.set(Number(room), {
      title: title ?? '',
      members: new Set((members ?? []).map((m) => String(m).toLowerCase())),
      bots: new Map(Object.entries(bots ?? {})),
    });
    return true;
  });
  app.control('tags.state', () => {
    const st = s();
    return {
      settings: Object.fromEntries(st.settings),
      tags: Object.fromEntries([...st.tags].map(([account, tags]) => [account, [...tags.values()].map(plainTag)])),
      rooms: Object.fromEntries([...st.rooms].map(([room, r]) => [room, { members: [...r.members], bots: Object.fromEntries(r.bots) }])),
      reports: st.reports,
    };
  });

  // --- Privacy settings ---
  app.route('PUT', '/brisvane/userSetting', (req) => {
    const { account, refused } = ownerByName(app, req, req.headers['user_name']);
    if (refused) return refused;
    const body = bodyOf(req);
    const given = SETTING_KEYS.filter((k) => k in body);
    if (given.length === 0) return app.ok({ status: 0, message: 'no setting given' });
    for (const key of given) {
      if (body[key] !== 0 && body[key] !== 1) return app.ok({ status: 2, message: `${key} must be 0 or 1` });
    }
    const current = s().settings.get(account.name) ?? { filterMessage: 0, preventSearch: 0, preventInviteChatroom: 0 };
    for (const key of given) current[key] = body[key];
    s().settings.set(account.name, current);
    return app.ok({ status: 1, message: 'ok' });
  });

  app.route('GET', '/brisvane/userSetting', (req) => {
    const { account, refused } = ownerByName(app, req, req.headers['user_name']);
    if (refused) return refused;
    const current = s().settings.get(account.name) ?? { filterMessage: 0, preventSearch: 0, preventInviteChatroom: 0 };
    return app.ok({ status: 1, message: 'ok', data: current });
  });

  // --- Tags ---
  app.route('POST', '/brisvane/tag', (req) => {
    const body = bodyOf(req);
    const { account, refused } = ownerById(app, req, body.userId);
    if (refused) return refused;
    if (!isText(body.tagName) || !body.tagName.trim()) return app.ok({ status: 0, message: 'tagName missing' });
    const targets = body.targets ?? [];
    const problem = checkTargets(targets);
    if (problem) return app.fail(400, { status: 0, message: problem });
    const tags = tagsOf(s(), account.name);
    if ([...tags.values()].some((t) => t.tagName === body.tagName)) return app.ok({ status: 3, message: 'tag name exists' });
    const tag = { tagId: s().nextTagId++, tagName: body.tagName, targets: [] };
    for (const t of targets) if (!tag.targets.some((m) => memberKey(m) === memberKey(t))) tag.targets.push({ userId: t.userId, type: t.type });
    tags.set(tag.tagId, tag);
    return app.ok({ status: 1, message: 'ok', data: tag.tagId });
  });

  app.route('PUT', '/brisvane/tag', (req) => {
    const body = bodyOf(req);
    const { account, refused } = ownerById(app, req, body.userId);
    if (refused) return refused;
    if (!isInteger(body.tagId)) return app.fail(400, { status: 0, message: 'tagId missing' });
    if (!isText(body.newTagName) || !body.newTagName.trim()) return app.ok({ status: 0, message: 'newTagName missing' });
    const tag = tagsOf(s(), account.name).get(body.tagId);
    if (!tag) return app.ok({ status: TAG_NOT_FOUND, message: 'no such tag' });
    tag.tagName = body.newTagName;
    return app.ok({ status: 1, message: 'ok', data: plainTag(tag) });
  });

  app.route('DELETE', '/brisvane/tag', (req) => {
    const { account, refused } = ownerById(app, req, req.query.user);
    if (refused) return refused;
    if (!/^[0-9]+$/.test(req.query.tag ?? '')) return app.fail(400, { status: 0, message: 'tag missing' });
    const tags = tagsOf(s(), account.name);
    if (!tags.delete(Number(req.query.tag))) return app.ok({ status: TAG_NOT_FOUND, message: 'no such tag' });
    return app.ok({ status: 1, message: 'ok' });
  });

  // The account's tags with their members; "target" keeps the tags holding that member, "tag" one tag.
  app.route('GET', '/brisvane/tag/contact', (req) => {
    const { account, refused } = ownerById(app, req, req.query.user);
    if (refused) return refused;
    let tags = [...tagsOf(s(), account.name).values()];
    if (req.query.target !== undefined) tags = tags.filter((t) => t.targets.some((m) => String(m.userId) === req.query.target));
    if (req.query.tag !== undefined) {
      if (!/^[0-9]+$/.test(req.query.tag)) return app.fail(400, { status: 0, message: 'malformed tag' });
      tags = tags.filter((t) => t.tagId === Number(req.query.tag));
      if (tags.length === 0 && !tagsOf(s(), account.name).has(Number(req.query.tag))) {
        return app.ok({ status: TAG_NOT_FOUND, message: 'no such tag' });
      }
    }
    return app.ok({ status: 1, message: 'ok', data: tags.map((t) => listedTag(app, s(), t)) });
  });

  const changeMembers = (adding) => (req) => {
    const body = bodyOf(req);
    const { account, refused } = ownerById(app, req, body.userId);
    if (refused) return refused;
    if (!isInteger(body.tagId)) return app.fail(400, { status: 0, message: 'tagId missing' });
    const problem = checkTargets(body.targets);
    if (problem) return app.fail(400, { status: 0, message: problem });
    const tag = tagsOf(s(), account.name).get(body.tagId);
    if (!tag) return app.ok({ status: TAG_NOT_FOUND, message: 'no such tag' });
    for (const t of body.targets) {
      const at = tag.targets.findIndex((m) => memberKey(m) === memberKey(t));
      if (adding && at < 0) tag.targets.push({ userId: t.userId, type: t.type });
      if (!adding && at >= 0) tag.targets.splice(at, 1);
    }
    return app.ok({ status: 1, message: 'ok', data: plainTag(tag) });
  };
  app.route('POST', '/brisvane/tag/contact', changeMembers(true));
  app.route('POST', '/brisvane/tag/contact/delete', changeMembers(false));

  // --- Bots in groups ---
  // The group, which the account must be a member of.
  function roomFor(account, roomId) {
    if (!isInteger(roomId)) return { reply: app.fail(400, { status: 0, message: 'room missing' }) };
    const room = s().rooms.get(roomId);
    if (!room) return { reply: app.ok({ status: 5, message: 'no such chatroom' }) };
    if (!room.members.has(account.name)) return { reply: app.ok({ status: 6, message: 'not a member' }) };
    return { room };
  }

  app.route('POST', '/brisvane/chatroom/inviteBot', (req) => {
    const body = bodyOf(req);
    const { account, refused } = ownerByName(app, req, body.user_name);
    if (refused) return refused;
    const { room, reply } = roomFor(account, body.room_id);
    if (reply) return reply;
    // Bot names travel without their "@".
    if (!isText(body.bot_name) || !s().bots.has(body.bot_name.toLowerCase())) return app.ok({ status: 7, message: 'no such bot' });
    if (!room.bots.has(body.bot_name)) room.bots.set(body.bot_name, 0);
    return app.ok({ status: 1, message: 'ok' });
  });

  app.route('POST', '/brisvane/chatroom/kickBot', (req) => {
    const body = bodyOf(req);
    const { account, refused } = ownerByName(app, req, body.user_name);
    if (refused) return refused;
    const { room, reply } = roomFor(account, body.room_id);
    if (reply) return reply;
    if (!isText(body.bot_name) || !room.bots.delete(body.bot_name)) return app.ok({ status: 8, message: 'bot not in chatroom' });
    return app.ok({ status: 1, message: 'ok' });
  });

  app.route('PUT', '/brisvane/chatroom/bot/position', (req) => {
    const body = bodyOf(req);
    const { account, refused } = ownerByName(app, req, body.userName);
    if (refused) return refused;
    const { room, reply } = roomFor(account, body.roomId);
    if (reply) return reply;
    const names = Array.isArray(body.botName) ? body.botName : [body.botName];
    if (names.length === 0 || !names.every(isText) || !isInteger(body.position)) {
      return app.fail(400, { status: 0, message: 'botName or position missing' });
    }
    if (!names.every((n) => room.bots.has(n))) return app.ok({ status: 8, message: 'bot not in chatroom' });
    for (const n of names) room.bots.set(n, body.position);
    return app.ok({ status: 1, message: 'ok' });
  });

  // --- Reports ---
  app.route('POST', '/brisvane/illegalReport/:userId/:isGroup/:targetId/:illegalType', (req) => {
    const { account, refused } = ownerById(app, req, req.params.userId);
    if (refused) return refused;
    const { isGroup, targetId, illegalType } = req.params;
    if ((isGroup !== '0' && isGroup !== '1') || !/^[0-9]+$/.test(illegalType) || !targetId) {
      return app.fail(400, { status: 0, message: 'malformed report' });
    }
    const known = isGroup === '1'
      ? s().rooms.has(Number(targetId)) && /^[0-9]+$/.test(targetId)
      : [...app.state.accounts.values()].some((a) => String(a.userId) === targetId);
    if (!known) return app.ok({ status: 9, message: 'no such target' });
    const body = bodyOf(req);
    for (const key of ['descripition', 'attach']) {
      if (body[key] !== undefined && !isText(body[key])) return app.fail(400, { status: 0, message: `${key} must be text` });
    }
    const report = { account: account.name, isGroup: isGroup === '1', targetId, illegalType: Number(illegalType) };
    if (body.descripition !== undefined) report.descripition = body.descripition;
    if (body.attach !== undefined) report.attach = body.attach;
    s().reports.push(report);
    return app.ok({ status: 1, message: 'ok' });
  });
}
