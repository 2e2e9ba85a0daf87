// The service's authorization checks: bearer login tokens, the JWTs it issues, and signed headers.
import { createHmac, randomBytes, timingSafeEqual } from 'node:crypto';

export class Refusal extends Error {
  constructor(status, json) {
    super(`refused ${status}`);
    this.reply = { status, json };
  }
}

const unauthorized = (message) => new Refusal(401, { status: 0, message });

function b64url(data) {
  return Buffer.from(data).toString('base64url');
}

export function makeAuth(state, signingKey) {
  // Kept in the state, so that JWTs issued before a restart with a saved state stay valid.
  const jwtSecret = () => {
    if (!Buffer.isBuffer(state.jwtSecret)) state.jwtSecret = randomBytes(32);
    return state.jwtSecret;
  };

  function bearer(req) {
    const header = req.headers.authorization || '';
    if (!header.startsWith('Bearer ')) return null;
    return header.slice(7);
  }

  function token(req) {
    const value = bearer(req);
    if (!value) throw unauthorized('missing authorization');
    const decoded = Buffer.from(value, 'base64').toString('utf8');
    if (Buffer.from(decoded, 'utf8').toString('base64') !== value) throw unauthorized('malformed token');
    for (const account of state.accounts.values()) {
      if (account.token && account.token === decoded) return account;
    }
    throw unauthorized('unknown token');
  }

  function issueJwt(account, lifetimeSeconds = 3600) {
    const header = b64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }));
    const now = Math.floor(Date.now() / 1000);
    // "data" holds the claims the client reads: account name, login token and user id.
    const data = { userName: account.name, token: account.token ?? '', userId: account.userId };
    const payload = b64url(JSON.stringify({ sub: account.name, uid: account.userId, iat: now, exp: now + lifetimeSeconds, data }));
    const signature = createHmac('sha256', jwtSecret()).update(`${header}.${payload}`).digest('base64url');
    const jwt = `${header}.${payload}.${signature}`;
    account.jwt = jwt;
    return jwt;
  }

  function jwt(req) {
    const value = bearer(req);
    if (!value) throw unauthorized('missing authorization');
    const [header, payload, signature] = value.split('.');
    if (!header || !payload || !signature) throw unauthorized('malformed jwt');
    const expected = createHmac('sha256', jwtSecret()).update(`${header}.${payload}`).digest('base64url');
    if (expected.length !== signature.length || !timingSafeEqual(Buffer.from(expected), Buffer.from(signature))) {
      throw unauthorized('bad jwt signature');
    }
    const claims = JSON.parse(Buffer.from(payload, 'base64url').toString('utf8'));
    if (claims.exp < Math.floor(Date.now() / 1000)) throw unauthorized('jwt expired');
    const account = state.accounts.get(claims.sub);
    if (!account) throw unauthorized('unknown account');
    return account;
  }

  // Verifies the signed headers; answers the signing user name (null when unsigned by name).
  function signed(req) {
    const nonce = req.headers['x-nonce'];
    const timestamp = req.headers['x-timestamp'];
    const signature = req.headers['x-signature'];
    const userName = req.headers['x-username'];
    if (!nonce || !timestamp || !signature) throw unauthorized('missing signature');
    if (!/^[0-9]+$/.test(timestamp) || Math.abs(Date.now() - Number(timestamp)) > 5 * 60 * 1000) {
      throw unauthorized('stale signature');
    }
    const text = userName !== undefined ? `${userName}.${timestamp}.${nonce}` : `${timestamp}.${nonce}`;
    const expected = createHmac('sha256', Buffer.from(signingKey, 'utf8')).update(Buffer.from(text, 'utf8')).digest('hex');
    if (expected.length !== signature.length || !timingSafeEqual(Buffer.from(expected), Buffer.from(signature))) {
      throw unauthorized('bad signature');
    }
    return userName ?? null;
  }

  return { token, jwt, signed, issueJwt, bearer };
}
