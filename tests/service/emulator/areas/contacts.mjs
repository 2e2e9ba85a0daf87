// Contacts and profiles: each account's contact list (with its personal hideout), account
// search, friend requests and invitations, removal and blocking, favourites, per-contact
// settings, the public profiles of business (bot) accounts, the account's own profile and the
// address-book calls. Every call carries the bearer login token; calls that name an account or
// a user id in their path refuse a token of another account.

function areaState(app) {
  if (!app.state.contacts) {
    app.state.contacts = {
      lists: new Map(), // account -> {contacts: [entry], secretbase?: {favorite}}
      bots: new Map(), // bot name without "@" -> {accountId, keyVer, displayName, photo, status?}
      profiles: new Map(), // account -> {nickname, bio, website, textBubbleColor}
      settings: new Map(), // account -> Map target -> {displayName, remark, mute, block, favorite}
      blocks: new Map(), // account -> Map "<contactType>#<targetId>" -> isBlock
      favorites: new Map(), // account -> Map "<contactType>#<targetId>" -> isFavorite
      invitations: [], // {from account, targetName, from, captchaId?, captchaCode?, hCaptchaResponse?}
      removed: [], // {account, kind: person|bot|friend, targetName, type?}
      addressBooks: new Map(), // account -> contacts as sent
      notRecommended: new Map(), // account -> flag
      captcha: null, // {id, code}: search and invitation ask for it while set
      hcaptcha: null, // {token}: invitations ask for the hCaptcha challenge while set
    };
  }
  return app.state.contacts;
}

const lower = (name) => String(name ?? '').toLowerCase();
const isText = (v) => typeof v === 'string';
const isInteger = (v) => typeof v === 'number' && Number.isInteger(v);
const bodyOf = (req) => (req.json && typeof req.json === 'object' ? req.json : {});

// The token's account, which must be the one a header or path names.
function owner(app, req, named, what = 'account') {
  const account = app.auth.token(req);
  if (named !== undefined && lower(named) !== account.name && String(named) !== String(account.userId)) {
    return { refused: app.fail(401, { status: 0, message: `token does not belong to this ${what}` }) };
  }
  return { account };
}

// A user id in a path: only the token's own.
function ownerById(app, req, userId) {
  const account = app.auth.token(req);
  if (String(userId) !== String(account.userId)) {
    return { refused: app.fail(401, { status: 0, message: 'token does not belong to this user id' }) };
  }
  return { account };
}

function listOf(s, name) {
  if (!s.lists.has(name)) s.lists.set(name, { contacts: [] });
  return s.lists.get(name);
}

function mapOf(map, name) {
  if (!map.has(name)) map.set(name, new Map());
  return map.get(name);
}

// A captcha demand while one is set and the request does not answer it.
function captchaRefusal(s, id, code) {
  if (!s.captcha) return null;
  if (id === undefined && code === undefined) return { status: 21, message: 'captcha required' };
  if (id !== s.captcha.id || code !== s.captcha.code) return { status: 22, message: 'captcha wrong' };
  return null;
}

const TARGET_TYPES = new Set(['bot', 'chatroom', 'person', 'secretbase']);

function checkTargets(targets, flag) {
  if (!Array.isArray(targets) || targets.length === 0) return 'targets missing';
  for (const t of targets) {
    if (!t || !TARGET_TYPES.has(t.contactType) || !isInteger(t.targetId)) return 'malformed target';
    if (!(flag in t)) return `${flag} missing`;
  }
  return null;
}

// What the list tells of a listed contact as the service knows it now: the name and note the
// list's owner gave it (its setting's "displayName" and "remark", each once set, an empty text
// once cleared); for a person also the user id ("id", unless the entry was set with one), and
// the name and photo that account gave itself, each only once set.
function listedEntry(app, s, owner, entry) {
  const setting = s.settings.get(owner)?.get(entry.name) ?? {};
  const named = { ...entry };
  for (const k of ['displayName', 'remark']) if (isText(setting[k])) named[k] = setting[k];
  const account = app.account(entry.name);
  if (!account) return named;
  const own = app.state.profile?.profiles.get(account.name) ?? {};
  const nickname = s.profiles.get(account.name)?.nickname ?? own.nickname;
  const photo = own.photo ?? account.photoKey;
  const listed = named;
  if (listed.id === undefined && isInteger(account.userId)) listed.id = account.userId;
  if (nickname !== undefined) listed.nickname = nickname;
  if (photo !== undefined) listed.photo = photo;
  return listed;
}

// How the service tells the accounts that list `account` that its name or photo changed: the
// remote control of a contact's changed name (type 8).
function tellListers(app, s, account) {
  for (const [owner, list] of s.lists) {
    if (owner === account.name || !list.contacts.some((c) => c.name === account.name)) continue;
    app.issueRemoteControl?.(owner, { type: 8, content: { userName: account.name } });
  }
}

function botProfile(s, shortName) {
  const bot = s.bots.get(lower(shortName));
  if (!bot) return { status: 30, message: 'no such business account' };
  return { status: bot.status ?? 1, keyVer: bot.keyVer, accountId: bot.accountId, displayName: bot.displayName, photo: bot.photo };
}

export function register(app) {
  const s = () => areaState(app);

  // --- Test commands ---
  // Sets an account's contact list: {account, contacts, secretbase?}.
  app.control('contacts.setList', ({ account, contacts, secretbase }) => {
    const entry = { contacts: contacts ?? [] };
    if (secretbase !== undefined) entry.secretbase = secretbase;
    s().lists.set(lower(account), entry);
    return entry;
  });
  // Publishes a bot's profile: {name (with or without "@"), accountId, keyVer, displayName, photo, status?}.
  app.control('contacts.setBot', (args) => {
    const name = lower(args.name).replace(/^@/, '');
    s().bots.set(name, { ...args, name });
    return s().bots.get(name);
  });
  app.control('contacts.setCaptcha', (captcha) => { s().captcha = captcha && captcha.id ? captcha : null; return true; });
  // {token}: the token the challenge page hands out, which an invitation must bring back.
  app.control('contacts.setHCaptcha', (args) => { s().hcaptcha = args && args.token ? { token: String(args.token) } : null; return true; });

  // The challenge page: a button that solves it and hands its token to the page's onResponse.
  app.route('GET', '/hcaptcha/verify.html', () => {
    const token = s().hcaptcha ? s().hcaptcha.token : '';
    const attribute = token.replace(/[^A-Za-z0-9._-]/g, '');
    return {
      status: 200, contentType: 'text/html; charset=utf-8',
      body: '<!doctype html><html><head><title>verify</title></head><body>' +
        `<button id="solve" data-token="${attribute}" onclick="onResponse(this.dataset.token)">I am human</button>` +
        '</body></html>',
    };
  });
  app.control('contacts.state', () => {
    const st = s();
    const plain = (map) => Object.fromEntries([...map].map(([k, v]) => [k, v instanceof Map ? Object.fromEntries(v) : v]));
    return {
      lists: plain(st.lists), profiles: plain(st.profiles), settings: plain(st.settings), blocks: plain(st.blocks),
      favorites: plain(st.favorites), invitations: st.invitations, removed: st.removed,
      addressBooks: plain(st.addressBooks), notRecommended: plain(st.notRecommended),
    };
  });

  // --- Contact list, search and invitations ---
  app.route('GET', '/brisvane/v2/user/contact', (req) => {
    const { account, refused } = owner(app, req, req.headers['user_name'] ?? '');
    if (refused) return refused;
    if (!/^[0-9]+(\.[0-9]+)?$/.test(req.query.timestamp ?? '')) return app.fail(400, { status: 0, message: 'timestamp missing' });
    const list = listOf(s(), account.name);
    const reply = { status: 1, contacts: list.contacts.map((c) => listedEntry(app, s(), account.name, c)) };
    if (list.secretbase !== undefined) reply.secretbase = list.secretbase;
    return app.ok(reply);
  });

  app.route('GET', '/api/v4/contact/search', (req) => {
    const { refused } = owner(app, req, req.headers['x-username'] ?? '');
    if (refused) return refused;
    const { type, key, captchaId, captchaCode } = req.query;
    if (type !== 'phone' && type !== 'username') return app.ok({ status: 0, message: 'unknown search type' });
    if (!isText(key) || !key) return app.ok({ status: 0, message: 'key missing' });
    const demand = captchaRefusal(s(), captchaId, captchaCode);
    if (demand) return app.ok(demand);
    const found = [...app.state.accounts.values()].find((a) =>
      type === 'phone' ? a.phone && a.phone === key : a.name === lower(key));
    if (!found) return app.ok({ status: 4, message: 'not found', ttl: 0 });
    const profile = s().profiles.get(found.name) ?? {};
    return app.ok({
      status: 1, message: 'ok', ttl: 60,
      data: {
        userId: found.userId, userName: found.name, nickname: profile.nickname ?? found.name, type: 1,
        photo: found.photo ?? '', bio: profile.bio ?? '', customId: found.customId ?? '',
      },
    });
  });

  app.route('POST', '/brisvane/user/:account/friend', (req) => {
    const { account, refused } = owner(app, req, req.params.account);
    if (refused) return refused;
    const { targets, type } = bodyOf(req);
    if (!Array.isArray(targets) || !targets.every((t) => t && isText(t.userName) && t.userName) || !isInteger(type)) {
      return app.fail(400, { status: 0, message: 'targets or type missing' });
    }
    const list = listOf(s(), account.name);
    for (const t of targets) {
      const name = type === 0 ? `@${lower(t.userName)}` : lower(t.userName);
      const existing = list.contacts.find((c) => c.name === name);
      const befriended = !existing || existing.status !== 1;
      if (existing) existing.status = 1;
      else list.contacts.push({ name, status: 1, block: false, createTime: Date.now() });
      // A person who now has the account as a friend is told of it (a new friend, type 80).
      const target = type === 0 ? null : app.account(name);
      if (befriended && target && target.name !== account.name) {
        const own = app.state.profile?.profiles.get(account.name) ?? {};
        app.issueRemoteControl?.(target.name, {
          type: 80,
          content: {
            userName: account.name, phone: account.phone ?? '',
            displayName: s().profiles.get(account.name)?.nickname ?? own.nickname ?? account.name,
            photoKey: own.photo ?? account.photoKey ?? '',
          },
        });
      }
    }
    return app.ok({ status: 1 });
  });

  app.route('POST', '/api/v4/contact/invite', (req) => {
    const { account, refused } = owner(app, req, req.headers['x-username'] ?? '');
    if (refused) return refused;
    const body = bodyOf(req);
    if (!isText(body.targetName) || !body.targetName) return app.ok({ status: 0, message: 'targetName missing' });
    const demand = captchaRefusal(s(), body.captchaId, body.captchaCode);
    if (demand) return app.ok(demand);
    if (s().hcaptcha && body.hCaptchaResponse !== s().hcaptcha.token) return app.ok({ status: 16, message: 'hcaptcha required' });
    s().invitations.push({ account: account.name, ...body });
    // The invited account becomes a contact of the one who invited; it learns of the invitation
    // only when it is written to, and accepts by adding back.
    const target = app.account(lower(body.targetName));
    if (target && target.name !== account.name) {
      const list = listOf(s(), account.name);
      const existing = list.contacts.find((c) => c.name === target.name);
      if (existing) existing.status = 1;
      else list.contacts.push({ name: target.name, status: 1, block: false, createTime: Date.now() });
    }
    return app.ok({ status: 1, message: 'ok' });
  });

  // --- Removing, deleting and blocking ---
  for (const kind of ['person', 'bot']) {
    app.route('DELETE', `/api/v4/contact/${kind}`, (req) => {
      const userName = app.auth.signed(req);
      const { account, refused } = owner(app, req, userName ?? '');
      if (refused) return refused;
      const targetName = req.query.targetName;
      if (!isText(targetName) || !targetName) return app.ok({ status: 0, message: 'targetName missing' });
      s().removed.push({ account: account.name, kind, targetName });
      const list = listOf(s(), account.name);
      list.contacts = list.contacts.filter((c) => c.name !== lower(targetName));
      return app.ok({ status: 1 });
    });
  }

  app.route('DELETE', '/brisvane/user/:account/friend', (req) => {
    const { account, refused } = owner(app, req, req.params.account);
    if (refused) return refused;
    const { targetName, type } = req.query;
    if (!isText(targetName) || !targetName || !/^[0-9]+$/.test(type ?? '')) {
      return app.fail(400, { status: 0, message: 'targetName or type missing' });
    }
    s().removed.push({ account: account.name, kind: 'friend', targetName, type: Number(type) });
    const list = listOf(s(), account.name);
    const name = type === '0' ? `@${lower(targetName)}` : lower(targetName);
    for (const c of list.contacts) if (c.name === name) c.status = 0;
    return app.ok({ status: 1 });
  });

  app.route('PUT', '/brisvane/v1/user/:userId/contact/block', (req) => {
    const { account, refused } = ownerById(app, req, req.params.userId);
    if (refused) return refused;
    const { targets } = bodyOf(req);
    const problem = checkTargets(targets, 'isBlock');
    if (problem || !targets.every((t) => t.isBlock === 0 || t.isBlock === 1)) {
      return app.fail(400, { status: 0, message: problem ?? 'isBlock must be 0 or 1' });
    }
    const blocks = mapOf(s().blocks, account.name);
    for (const t of targets) blocks.set(`${t.contactType}#${t.targetId}`, t.isBlock);
    return app.ok({ status: 1 });
  });

  app.route('PUT', '/brisvane/v1/user/:userId/contact/favorite', (req) => {
    const { account, refused } = ownerById(app, req, req.params.userId);
    if (refused) return refused;
    const { targets } = bodyOf(req);
    const problem = checkTargets(targets, 'isFavorite');
    if (problem || !targets.every((t) => typeof t.isFavorite === 'boolean')) {
      return app.fail(400, { status: 0, message: problem ?? 'isFavorite must be a boolean' });
    }
    const favorites = mapOf(s().favorites, account.name);
    for (const t of targets) favorites.set(`${t.contactType}#${t.targetId}`, t.isFavorite);
    return app.ok({ status: 1 });
  });

  // --- Settings and profile ---
  app.route('PUT', '/brisvane/v2/user/contact/person/setting', (req) => {
    const form = req.form ?? {};
    const { account, refused } = owner(app, req, form.user_name ?? '');
    if (refused) return refused;
    if (form.token !== account.token) return app.fail(401, { status: 0, message: 'token field does not match' });
    if (!isText(form.targetName) || !form.targetName) return app.ok({ status: 0, message: 'targetName missing' });
    const setting = {};
    for (const k of ['displayName', 'remark']) if (k in form) setting[k] = form[k];
    for (const k of ['mute', 'block', 'favorite']) if (k in form) setting[k] = form[k] === '1' || form[k] === 'true';
    const all = mapOf(s().settings, account.name);
    all.set(lower(form.targetName), { ...(all.get(lower(form.targetName)) ?? {}), ...setting });
    return app.ok({ status: 1 });
  });

  app.route('PUT', '/brisvane/user/:userId/profile', (req) => {
    const { account, refused } = ownerById(app, req, req.params.userId);
    if (refused) return refused;
    const body = bodyOf(req);
    const profile = { ...(s().profiles.get(account.name) ?? {}) };
    for (const k of ['nickname', 'bio', 'website']) {
      if (k in body) {
        if (!isText(body[k])) return app.fail(400, { status: 0, message: `${k} must be text` });
        profile[k] = body[k];
      }
    }
    if ('textBubbleColor' in body) {
      if (!isInteger(body.textBubbleColor)) return app.fail(400, { status: 0, message: 'textBubbleColor must be a number' });
      profile.textBubbleColor = body.textBubbleColor;
    }
    s().profiles.set(account.name, profile);
    tellListers(app, s(), account);
    return app.ok({ status: 1 });
  });

  // --- Business (bot) accounts ---
  app.route('GET', '/user/:account/:name/get_info/', (req) => {
    const { refused } = owner(app, req, req.params.account);
    if (refused) return refused;
    return app.ok(botProfile(s(), req.params.name));
  });

  app.route('GET', '/user/:account/:id/get_info_by_id/', (req) => {
    const { refused } = owner(app, req, req.params.account);
    if (refused) return refused;
    const bot = [...s().bots.values()].find((b) => String(b.accountId) === req.params.id);
    return app.ok(bot ? botProfile(s(), bot.name) : { status: 30, message: 'no such business account' });
  });

  // --- Address book and recommendations ---
  const formOwner = (req) => {
    const form = req.form ?? {};
    const result = owner(app, req, form.user_name ?? '');
    if (!result.refused && form.token !== result.account.token) {
      return { refused: app.fail(401, { status: 0, message: 'token field does not match' }) };
    }
    return { ...result, form };
  };

  app.route('POST', '/AccountSystem/dunmar/user_service/upload_user_contact', (req) => {
    const { account, refused, form } = formOwner(req);
    if (refused) return refused;
    s().addressBooks.set(account.name, form.contacts ?? form['contacts[]'] ?? null);
    return app.ok({ status: 1 });
  });

  app.route('POST', '/brisvane/user/address-book/sync', (req) => {
    const { account, refused } = owner(app, req, req.headers['user_name'] ?? '');
    if (refused) return refused;
    const { contacts } = bodyOf(req);
    if (contacts === undefined) return app.ok({ status: 0, message: 'contacts missing' });
    s().addressBooks.set(account.name, contacts);
    const known = Array.isArray(contacts)
      ? contacts.filter((c) => [...app.state.accounts.values()].some((a) => a.phone && a.phone === (c.phone ?? c)))
      : [];
    return app.ok({ status: 1, matched: known });
  });

  app.route('POST', '/AccountSystem/dunmar/user_service/recommend_contact', (req) => {
    const { account, refused } = formOwner(req);
    if (refused) return refused;
    if (s().notRecommended.get(account.name)) return app.ok({ status: 1, contacts: [] });
    const others = [...app.state.accounts.values()].filter((a) => a.name !== account.name).map((a) => a.name);
    return app.ok({ status: 1, contacts: others });
  });

  app.route('POST', '/AccountSystem/dunmar/user_service/contact_not_recommend', (req) => {
    const { account, refused, form } = formOwner(req);
    if (refused) return refused;
    if (!['0', '1', 'true', 'false'].includes(form.recommend_contact)) {
      return app.ok({ status: 0, message: 'recommend_contact missing' });
    }
    s().notRecommended.set(account.name, form.recommend_contact === '1' || form.recommend_contact === 'true');
    return app.ok({ status: 1 });
  });
}
