// The post-quantum key directory: every account's published X25519 and ML-KEM-1024 public keys
// with their key version, and the exchanges ("encaped keys") accounts deposit for each other,
// kept per pair of accounts. Every call needs the signed headers of the calling account, its
// bearer login token and its device UUID in "device_uuid".

const PUBLIC_KEY = '/api/v4/post-quantum-encryption/public-key';
const ENCAPED_KEY = '/api/v4/post-quantum-encryption/encaped-key';

function areaState(app) {
  if (!app.state.pqkeys) {
    app.state.pqkeys = {
      published: new Map(), // account -> {pqVersion, ecdh, kem, rsa}
      deposits: new Map(), // "<a>\n<b>" (names sorted) -> {creator, receiver, cipher, ...}
    };
  }
  return app.state.pqkeys;
}

const pairKey = (a, b) => [a, b].sort().join('\n');
const lower = (name) => String(name ?? '').toLowerCase();
const isText = (v) => typeof v === 'string';
const isInteger = (v) => typeof v === 'number' && Number.isInteger(v);

// The account the call is made for, or a refusal: the signature must verify and name the
// token's account, and the device must be that account's.
function authorize(app, req) {
  const userName = app.auth.signed(req);
  const account = app.auth.token(req);
  if (userName === null || lower(userName) !== account.name) {
    return { refusal: app.fail(401, { status: 0, message: 'signature of another account' }) };
  }
  const device = req.headers['device_uuid'];
  if (!account.uuid || !app.isDevice(account, device)) {
    return { refusal: app.fail(401, { status: 0, message: 'unknown device' }) };
  }
  return { account };
}

export function register(app) {
  const s = () => areaState(app);

  // Seeds an account's published keys: {account, pqVersion, ecdh, kem, rsa?}.
  app.control('pqkeys.publish', ({ account, pqVersion, ecdh, kem, rsa }) => {
    const entry = { pqVersion: Number(pqVersion ?? 0), ecdh: ecdh ?? '', kem: kem ?? '', rsa: rsa ?? '' };
    s().published.set(lower(account), entry);
    return entry;
  });
  // The deposits kept so far, oldest pair first.
  app.control('pqkeys.deposits', () => [...s().deposits.values()]);

  app.route('GET', PUBLIC_KEY, (req) => {
    const { refusal } = authorize(app, req);
    if (refusal) return refusal;
    const target = req.query.targetUsername;
    if (!isText(target) || !target) return app.fail(400, { status: 0, message: 'missing targetUsername' });
    const published = s().published.get(lower(target));
    // An account without a key pair is published with version 0.
    const keys = published ?? { pqVersion: 0, ecdh: '', kem: '', rsa: '' };
    const reply = { status: 1, pqVersion: keys.pqVersion };
    if (req.query.ecdh === '1') reply.ecdh = keys.ecdh;
    if (req.query.kem === '1') reply.kem = keys.kem;
    if (req.query.rsa === '1') reply.rsa = keys.rsa;
    return app.ok(reply);
  });

  app.route('POST', ENCAPED_KEY, (req) => {
    const { account, refusal } = authorize(app, req);
    if (refusal) return refusal;
    const body = req.json && typeof req.json === 'object' ? req.json : {};
    const { receiver, cipher, creatorCipher, encryptedSecret, receiverPQVersion, creatorPQVersion } = body;
    if (![receiver, cipher, creatorCipher, encryptedSecret].every((v) => isText(v) && v.length > 0) ||
        !isInteger(receiverPQVersion) || !isInteger(creatorPQVersion)) {
      return app.fail(400, { status: 0, message: 'missing or malformed field' });
    }
    if (lower(receiver) === account.name) return app.ok({ status: 0, message: 'cannot deposit for yourself' });
    const deposit = {
      creator: account.name, receiver: lower(receiver), cipher, creatorCipher, encryptedSecret,
      receiverPQVersion, creatorPQVersion,
    };
    // A new exchange of the pair replaces the older one.
    s().deposits.delete(pairKey(account.name, deposit.receiver));
    s().deposits.set(pairKey(account.name, deposit.receiver), deposit);
    return app.ok({ status: 1 });
  });

  app.route('GET', ENCAPED_KEY, (req) => {
    const { account, refusal } = authorize(app, req);
    if (refusal) return refusal;
    const target = req.query.targetUsername;
    if (!isText(target) || !target) return app.fail(400, { status: 0, message: 'missing targetUsername' });
    const deposit = s().deposits.get(pairKey(account.name, lower(target)));
    if (!deposit) return app.ok({ status: 2, message: 'no encaped key' });
    const peer = s().published.get(lower(target));
    return app.ok({
      status: 1,
      // Left out while the peer has no published key.
      ...(peer?.ecdh ? { targetUserECDHPublicKey: peer.ecdh } : {}),
      isCreator: deposit.creator === account.name ? 1 : 0,
      cipher: deposit.cipher,
      creatorCipher: deposit.creatorCipher,
      encryptedSecret: deposit.encryptedSecret,
      receiverPQVersion: deposit.receiverPQVersion,
      creatorPQVersion: deposit.creatorPQVersion,
    });
  });
}
