// Keys of the older key scheme: every account's default (public) key, the chat keys accounts
// deposit wrapped for each other, requests to deposit a chat key again, and the chat keys of
// business (bot) accounts, which the service wraps for the RSA public key the caller names.
// Every call carries the bearer login token; a user id in the path must be the token's own.
import { createPublicKey, publicEncrypt, privateDecrypt, generateKeyPairSync, constants, randomBytes } from 'node:crypto';

function areaState(app) {
  if (!app.state.keys) {
    app.state.keys = {
      defaultKeys: new Map(), // account -> {defaultKey, createDate}
      chatKeys: new Map(), // "<owner>\n<addressee>\n<keyId>" -> {key, keyVer, keyId, owner, addressee}
      asks: [], // {from, targetName, keyId, keyOwner}
      botKeys: new Map(), // "<business account id>#<key version>" -> chat key text
    };
  }
  return app.state.keys;
}

const lower = (name) => String(name ?? '').toLowerCase();
const isText = (v) => typeof v === 'string';
const isInteger = (v) => typeof v === 'number' && Number.isInteger(v);
const bodyOf = (req) => (req.json && typeof req.json === 'object' ? req.json : {});
const chatKeyId = (owner, addressee, keyId) => `${owner}\n${addressee}\n${keyId}`;

function ownerById(app, req, userId) {
  const account = app.auth.token(req);
  if (String(userId) !== String(account.userId)) {
    return { refused: app.fail(401, { status: 0, message: 'token does not belong to this user id' }) };
  }
  return { account };
}

// The "public_key" header: the Base64 of a PEM public key.
function publicKeyOf(header) {
  if (!isText(header) || !header) return null;
  try {
    const pem = Buffer.from(header, 'base64').toString('utf8');
    return createPublicKey({ key: pem, format: 'pem' });
  } catch {
    return null;
  }
}

export function register(app) {
  const s = () => areaState(app);

  // --- Test commands ---
  app.control('keys.setDefaultKey', ({ account, defaultKey, createDate }) => {
    const entry = { defaultKey, createDate: createDate ?? Date.now() };
    s().defaultKeys.set(lower(account), entry);
    return entry;
  });
  // A business account's chat key of a version: {accountId, keyVer, key?}; answers the key.
  app.control('keys.setBotKey', ({ accountId, keyVer, key }) => {
    const text = key ?? randomBytes(32).toString('hex');
    s().botKeys.set(`${accountId}#${keyVer}`, text);
    return text;
  });
  // A test key pair for the business-account key: its public key as PEM, and unwrapping with it.
  let testPair = null;
  const pair = () => (testPair ??= generateKeyPairSync('rsa', { modulusLength: 2048 }));
  app.control('keys.rsaPublicKey', () => pair().publicKey.export({ type: 'spki', format: 'pem' }));
  app.control('keys.rsaUnwrap', ({ wrapped }) => {
    // PKCS #1 v1.5 type 2 padding taken off by hand: 00 02 <non-zero padding> 00 <message>.
    const block = privateDecrypt({ key: pair().privateKey, padding: constants.RSA_NO_PADDING }, Buffer.from(wrapped, 'base64'));
    if (block[0] !== 0 || block[1] !== 2) return null;
    const end = block.indexOf(0, 2);
    return end < 10 ? null : block.subarray(end + 1).toString('utf8');
  });
  app.control('keys.state', () => ({
    defaultKeys: Object.fromEntries(s().defaultKeys),
    chatKeys: [...s().chatKeys.values()],
    asks: s().asks,
  }));

  app.route('POST', '/brisvane/user/:userId/defaultkey', (req) => {
    const { account, refused } = ownerById(app, req, req.params.userId);
    if (refused) return refused;
    const { key } = bodyOf(req);
    if (!isText(key) || !key) return app.fail(400, { status: 0, message: 'key missing' });
    s().defaultKeys.set(account.name, { defaultKey: key, createDate: Date.now() });
    return app.ok({ status: 1 });
  });

  app.route('GET', '/brisvane/user/:userId/defaultkey', (req) => {
    const { refused } = ownerById(app, req, req.params.userId);
    if (refused) return refused;
    const target = req.query.target;
    if (!isText(target) || !target) return app.fail(400, { status: 0, message: 'target missing' });
    const entry = s().defaultKeys.get(lower(target));
    if (!entry) return app.ok({ status: 0, message: 'no default key' });
    return app.ok({ status: 1, data: { defaultKey: entry.defaultKey, createDate: entry.createDate } });
  });

  app.route('POST', '/brisvane/user/:userId/chatkey', (req) => {
    const { account, refused } = ownerById(app, req, req.params.userId);
    if (refused) return refused;
    const { key, keyVer, keyId, addresseeName } = bodyOf(req);
    if (!isText(key) || !key || !isInteger(keyVer) || !isInteger(keyId) || !isText(addresseeName) || !addresseeName) {
      return app.fail(400, { status: 0, message: 'missing or malformed field' });
    }
    const entry = { key, keyVer, keyId, owner: account.name, addressee: lower(addresseeName) };
    s().chatKeys.set(chatKeyId(account.name, entry.addressee, keyId), entry);
    return app.ok({ status: 1 });
  });

  // The chat key that `target` deposited for the caller under key id `key`.
  app.route('GET', '/brisvane/user/:userId/chatkey', (req) => {
    const { account, refused } = ownerById(app, req, req.params.userId);
    if (refused) return refused;
    const { target, key } = req.query;
    if (!isText(target) || !target || !/^[0-9]+$/.test(key ?? '')) {
      return app.fail(400, { status: 0, message: 'target or key missing' });
    }
    const entry = s().chatKeys.get(chatKeyId(lower(target), account.name, Number(key)));
    if (!entry) return app.ok({ status: 0, message: 'no such key' });
    return app.ok({ status: 1, data: { key_ver: entry.keyVer, key: entry.key } });
  });

  app.route('PUT', '/brisvane/user/:userId/ask_key', (req) => {
    const { account, refused } = ownerById(app, req, req.params.userId);
    if (refused) return refused;
    const { targetName, keyId, keyOwner } = bodyOf(req);
    if (!isText(targetName) || !targetName || !isInteger(keyId) || !isText(keyOwner)) {
      return app.fail(400, { status: 0, message: 'missing or malformed field' });
    }
    s().asks.push({ from: account.name, targetName: lower(targetName), keyId, keyOwner });
    return app.ok({ status: 1 });
  });

  app.route('GET', '/user/:account/:id/get_chat_key/:keyVer', (req) => {
    const account = app.auth.token(req);
    if (lower(req.params.account) !== account.name) {
      return app.fail(401, { status: 0, message: 'token does not belong to this account' });
    }
    if (!/^-?[0-9]+$/.test(req.params.id) || !/^-?[0-9]+$/.test(req.params.keyVer)) {
      return app.fail(400, { status: 0, message: 'id and version must be integers' });
    }
    const publicKey = publicKeyOf(req.headers['public_key']);
    if (!publicKey) return app.ok({ status: 0, message: 'public_key missing or unreadable' });
    const chatKey = s().botKeys.get(`${req.params.id}#${req.params.keyVer}`);
    if (!chatKey) return app.ok({ status: 0, message: 'no such key' });
    const wrapped = publicEncrypt({ key: publicKey, padding: constants.RSA_PKCS1_PADDING }, Buffer.from(chatKey, 'utf8'));
    return app.ok({ status: 1, chatKey: wrapped.toString('base64'), keyVer: Number(req.params.keyVer) });
  });
}
