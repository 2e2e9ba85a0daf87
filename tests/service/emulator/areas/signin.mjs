// Signing in: the password login (the client sends the SHA-384 hex digest of the password, and an
// account keeps that digest as "password"), QR-code tickets that the phone confirms, and the JWT
// whose "data" claims carry the account name, login token and user id. The two-factor step fetches
// the phone's key archive through the maintenance area's key-sync call. Demo accounts for
// interactive use are seeded here ("signin.seedDemo", run at start by --demo).
import { createHash, generateKeyPairSync, randomBytes, randomUUID } from 'node:crypto';
import { ml_kem1024 } from '@noble/post-quantum/ml-kem';
import { archivePassword, keyArchive, scrambleRsaPrivateKey, shippedDeployment } from '../lib/keyarchive.mjs';

// The code the demo accounts' phone "shows" for the two-factor step.
export const DEMO_VERIFY_CODE = '418206';

function areaState(app) {
  if (!app.state.signin) {
    app.state.signin = {
      tickets: new Map(), // ticketId -> {deviceId, approvedBy: account name or null}
      logins: [], // {name, deviceId, deviceName, via}
      demo: [], // the seeded demo accounts, as answered by "signin.seedDemo"
    };
  }
  return app.state.signin;
}

const bodyOf = (req) => (req.json && typeof req.json === 'object' && !Array.isArray(req.json) ? req.json : {});
const lower = (v) => String(v ?? '').toLowerCase();

// The client sends its web-login device id as text or as a number (0 when it has none).
function deviceIdOf(value) {
  if (typeof value === 'number' && Number.isInteger(value)) return String(value);
  if (typeof value === 'string' && value) return value;
  return null;
}

function byLogin(app, email) {
  const wanted = lower(email);
  for (const account of app.state.accounts.values()) {
    if (lower(account.email) === wanted || account.name === wanted) return account;
  }
  return null;
}

export const passwordDigest = (password) => createHash('sha384').update(Buffer.from(password, 'utf8')).digest('hex');

export function register(app) {
  const s = () => areaState(app);

  // A signed-in device: the account gets a login token when it has none, and the device id the
  // client signed in with becomes the device UUID its later calls must carry.
  function signIn(account, deviceId, deviceName, via) {
    if (!account.token) account.token = randomBytes(24).toString('hex');
    account.uuid = deviceId;
    if (!account.deviceIds.includes(deviceId)) account.deviceIds.push(deviceId);
    s().logins.push({ name: account.name, deviceId, deviceName: deviceName ?? null, via });
    return app.ok({ status: 1, data: app.auth.issueJwt(account) });
  }

  // --- No authorization: the client has no token yet ---
  app.route('POST', '/web/login/password', (req) => {
    const { email, password, deviceName } = bodyOf(req);
    const deviceId = deviceIdOf(bodyOf(req).deviceId);
    if (typeof email !== 'string' || !email || typeof password !== 'string' || !password || deviceId === null) {
      return app.fail(400, { status: 0, message: 'missing field' });
    }
    const account = byLogin(app, email);
    if (!account || account.password === undefined) return app.ok({ status: 2, message: 'unknown email' });
    if (lower(account.password) !== lower(password)) return app.ok({ status: 3, message: 'incorrect password' });
    return signIn(account, deviceId, deviceName, 'password');
  });

  app.route('POST', '/web/ticket/login', (req) => {
    const deviceId = deviceIdOf(bodyOf(req).deviceId);
    if (deviceId === null) return app.fail(400, { status: 0, message: 'missing deviceId' });
    const ticketId = randomUUID();
    s().tickets.set(ticketId, { deviceId, approvedBy: null });
    return app.ok({ status: 1, ticketId });
  });

  app.route('POST', '/web/login', (req) => {
    const ticket = s().tickets.get(req.query.ticketId);
    if (!ticket) return app.fail(404, { status: 0, message: 'no such ticket' });
    const { deviceName } = bodyOf(req);
    // A ticket answers only the device it was issued to.
    if (deviceIdOf(bodyOf(req).deviceId) !== ticket.deviceId) {
      return app.fail(401, { status: 0, message: 'ticket of another device' });
    }
    if (!ticket.approvedBy) return app.ok({ status: 0, message: 'waiting for scan' });
    const account = app.state.accounts.get(ticket.approvedBy);
    s().tickets.delete(req.query.ticketId);
    if (!account) return app.ok({ status: 0, message: 'account gone' });
    return signIn(account, ticket.deviceId, deviceName, 'ticket');
  });

  // --- Test commands ---
  // The phone confirms a QR code as an account: {ticketId, name}.
  const confirmQr = ({ ticketId, name }) => {
    const ticket = s().tickets.get(ticketId);
    if (!ticket) throw new Error('no such ticket');
    if (!app.account(name)) throw new Error('no such account');
    ticket.approvedBy = lower(name);
    return true;
  };
  app.control('signin.confirmQr', confirmQr);
  app.control('account.scanTicket', confirmQr); // the older name, kept for existing tests
  app.control('signin.tickets', () => [...s().tickets.entries()].map(([ticketId, t]) => ({ ticketId, ...t })));
  app.control('signin.logins', () => s().logins);

  // Seeds the demo accounts "alice", "bob" and "carol" (<name>@demo.test): each a contact of the
  // others, with a default RSA key pair on the service, published post-quantum keys and their
  // phone's key archive deposited for the two-factor step, opened by DEMO_VERIFY_CODE. The
  // password is the one given, else a fresh random one. An account seeded before (a restored
  // state) keeps its keys and only takes the password given. Senders' boxes get copies of what
  // they send, so that a demo account's computers all show its conversations; alice has a custom
  // sticker (the sticker area's). Answers the accounts with their password and the code.
  app.control('signin.seedDemo', ({ password } = {}) => {
    const people = [
      { name: 'alice', email: 'alice@demo.test', userId: 9101 },
      { name: 'bob', email: 'bob@demo.test', userId: 9102 },
      { name: 'carol', email: 'carol@demo.test', userId: 9103 },
    ];
    const deployment = shippedDeployment();
    const zipPassword = archivePassword(DEMO_VERIFY_CODE, deployment);
    const given = typeof password === 'string' && password ? password : null;
    const earlier = new Map(s().demo.map((p) => [p.name, p]));
    const seeded = [];
    for (const person of people) {
      const kept = app.account(person.name);
      if (kept && earlier.has(person.name)) {
        const plain = given ?? earlier.get(person.name).password;
        kept.password = passwordDigest(plain);
        seeded.push({ ...earlier.get(person.name), password: plain });
        continue;
      }
      const plain = given ?? randomBytes(9).toString('base64url');
      const account = {
        deviceIds: [],
        name: person.name,
        email: person.email,
        userId: person.userId,
        password: passwordDigest(plain),
        token: randomBytes(24).toString('hex'),
      };
      app.state.accounts.set(account.name, account);
      const rsa = generateKeyPairSync('rsa', { modulusLength: 2048 });
      const defaultKey = rsa.publicKey.export({ type: 'spki', format: 'der' }).toString('base64');
      app.command('keys.setDefaultKey', { account: account.name, defaultKey });
      const ecdh = generateKeyPairSync('x25519').privateKey.export({ format: 'jwk' });
      const kem = ml_kem1024.keygen(randomBytes(64));
      app.command('pqkeys.publish', {
        account: account.name,
        pqVersion: 1,
        ecdh: Buffer.from(ecdh.x, 'base64url').toString('base64'),
        kem: Buffer.from(kem.publicKey).toString('base64'),
      });
      // The phone's export: its keys for the account, and no contact keys yet.
      const priKey = rsa.privateKey.export({ type: 'pkcs1', format: 'der' }).toString('base64');
      const exported = {
        user: [],
        group: [],
        pri_key: scrambleRsaPrivateKey(priKey, deployment),
        kem_pri_key: Buffer.from(kem.secretKey).toString('base64'),
        ecdh_pri_key: Buffer.from(ecdh.d, 'base64url').toString('base64'),
        pq_version: 1,
      };
      // Kept after a fetch, so a mistyped code can be tried again.
      app.command('maintenance.prepareKeySync', { name: account.name, key: keyArchive(exported, zipPassword), keep: true });
      seeded.push({
        name: account.name, email: account.email, userId: account.userId, password: plain, code: DEMO_VERIFY_CODE,
      });
    }
    for (const person of seeded) {
      if (earlier.has(person.name) && seeded.every((o) => earlier.has(o.name))) continue;
      const others = seeded.filter((p) => p.name !== person.name);
      app.command('contacts.setList', {
        account: person.name,
        contacts: others.map((o) => ({ name: o.name, status: 1, block: false, createTime: Date.now() })),
      });
    }
    app.command('message.copyToSender', { on: true });
    app.command('stickers.seedDemo', {});
    s().demo = seeded;
    return seeded;
  });
  app.control('signin.demoAccounts', () => s().demo);
}
