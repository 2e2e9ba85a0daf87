// The local service emulator: the service's HTTPS API on several loopback addresses sharing one
// port, with a certificate authority made for this run, and the user web socket on the same
// servers (lib/websocket.mjs; an area may take the upgrades of a path of its own, as the call
// signalling server does with "/socket.io/"). Each service area is one module in areas/. Tests drive it through
// JSON lines on stdin ({"id", "cmd", "args"}) and read the answers ({"id", "result"} or
// {"id", "error"}) on stdout; it exits when stdin closes (with --until-signal only on SIGINT or
// SIGTERM). With --state <file> what the service holds is kept in that file across runs
// (lib/snapshot.mjs).
import https from 'node:https';
import { readdirSync, readFileSync, mkdirSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { createInterface } from 'node:readline';
import { makeCertificates } from './lib/tls.mjs';
import { readRequest, recordOf } from './lib/request.mjs';
import { makeAuth, Refusal } from './lib/auth.mjs';
import { Router } from './lib/router.mjs';
import { makeUserSockets } from './lib/websocket.mjs';
import { loadSnapshot, makeSnapshotWriter } from './lib/snapshot.mjs';

function options(argv) {
  // --demo (or DNMR_EMULATOR_DEMO=1) seeds the demo accounts; DNMR_EMULATOR_DEMO_PASSWORD or
  // --demo-password gives them a password, else each gets a random one (see README.md).
  const out = {
    hosts: ['127.0.0.1', '127.0.0.2', '127.0.0.3'], port: 0, dir: null, signingKey: '', stateFile: null,
    deployment: null,
    untilSignal: false,
    demo: process.env.DNMR_EMULATOR_DEMO === '1', demoPassword: process.env.DNMR_EMULATOR_DEMO_PASSWORD || '',
  };
  for (let i = 2; i < argv.length; i += 2) {
    const [key, value] = [argv[i], argv[i + 1]];
    if (key === '--demo') { out.demo = true; i -= 1; }
    else if (key === '--until-signal') { out.untilSignal = true; i -= 1; }
    else if (key === '--state') out.stateFile = value;
    else if (key === '--demo-password') out.demoPassword = value;
    else if (key === '--hosts') out.hosts = value.split(',').filter(Boolean);
    else if (key === '--port') out.port = Number(value);
    else if (key === '--dir') out.dir = value;
    else if (key === '--signing-key') out.signingKey = value;
    else if (key === '--deployment') out.deployment = value;
    else throw new Error(`unknown option ${key}`);
  }
  if (!out.dir) throw new Error('--dir is required');
  return out;
}

const opts = options(process.argv);
mkdirSync(opts.dir, { recursive: true });
const tls = makeCertificates(opts.dir, opts.hosts);

const state = { accounts: new Map() };
const router = new Router();
const controls = new Map();
const upgrades = [];
let recorded = [];
let scripted = [];

const app = {
  state,
  hosts: opts.hosts,
  port: 0,
  auth: makeAuth(state, opts.signingKey),
  route: (method, pattern, handler) => router.add(method, pattern, handler),
  control: (name, fn) => controls.set(name, fn),
  // Takes the web-socket upgrades of paths under the prefix (the user web socket takes the rest).
  upgrade: (prefix, handler) => upgrades.push({ prefix, handler }),
  // Runs another area's test command (seeding that spans areas).
  command: (name, args) => {
    const fn = controls.get(name);
    if (!fn) throw new Error(`unknown command ${name}`);
    return fn(args);
  },
  ok: (json) => ({ status: 200, json }),
  fail: (status, json) => ({ status, json }),
  log: (...args) => console.error('[emulator]', ...args),
  account: (name) => state.accounts.get(String(name).toLowerCase()),
  // Whether the UUID is one of the account's signed-in devices: the one of its latest sign-in, an
  // earlier sign-in's ("deviceIds": a computer stays signed in when another signs in), or one of
  // "otherDevices" (a second computer of the same account).
  isDevice: (account, uuid) =>
    Boolean(uuid) && (account.uuid === uuid ||
      [account.deviceIds, account.otherDevices].some((list) => Array.isArray(list) && list.includes(uuid))),
};

function record(r) {
  r.time = Date.now();
  recorded.push(r);
}

// --- Built-in test commands ---
// Requests over HTTPS and tunnelled over the user web socket alike; clearing them also clears
// the web-socket frames and open counts.
controls.set('requests', ({ prefix } = {}) =>
  recorded.filter((r) => !prefix || r.path.startsWith(prefix)).map(recordOf));
controls.set('clearRequests', () => { recorded = []; userSockets.clearFrames(); return true; });
// Scripts the next replies of a path: {method?, path, prefix?, host?, times? (-1 forever), status, json?, body?,
// delayMs?, hold? (a name: the reply waits until "release" names it), drop? (close the connection
// without a reply)}; without status, json and body the routes answer once it was held or delayed.
// Clearing them also ends the web-socket scripts (refusals, stalls, tunnel modes) and lets every
// held reply go.
controls.set('respond', (args) => { scripted.push({ times: 1, ...args }); return true; });
controls.set('clearResponses', () => {
  scripted = [];
  userSockets.clearScripts();
  for (const name of [...holds.keys()]) release(name);
  holds.clear();
  return true;
});
// Held replies by name (a name holds once: released, it lets every later reply under it through,
// and a release that comes first lets the reply through when it arrives).
const holds = new Map();
function holdOf(name) {
  if (!holds.has(name)) {
    let open;
    const gate = new Promise((resolve) => { open = resolve; });
    holds.set(name, { gate, open, waiting: 0 });
  }
  return holds.get(name);
}
function release(name) {
  const hold = holdOf(String(name));
  hold.open();
  return hold.waiting;
}
// Answers how many replies were waiting under the name.
controls.set('release', ({ name }) => release(name));
controls.set('held', ({ name }) => holdOf(String(name)).waiting);
controls.set('addAccount', (args) => {
  const account = { deviceIds: [], ...args, name: String(args.name).toLowerCase() };
  state.accounts.set(account.name, account);
  return account;
});
controls.set('account', ({ name }) => state.accounts.get(String(name).toLowerCase()) ?? null);
controls.set('issueJwt', ({ name }) => app.auth.issueJwt(state.accounts.get(String(name).toLowerCase())));

// The user web socket; its tunnelled requests take the same way as HTTPS ones (dispatch below).
const userSockets = makeUserSockets(app, { record, dispatch });
app.userSocket = userSockets;

// --- Area modules ---
const here = dirname(fileURLToPath(import.meta.url));
const areaDir = join(here, 'areas');
for (const file of readdirSync(areaDir).filter((f) => f.endsWith('.mjs')).sort()) {
  const module = await import(pathToFileURL(join(areaDir, file)).href);
  if (typeof module.register === 'function') module.register(app);
}
// A saved state replaces the fresh one before anything is seeded; seeding keeps the demo accounts
// it finds (and their keys), so a restart does not change them.
const snapshot = opts.stateFile ? makeSnapshotWriter(opts.stateFile, state, app.log) : null;
if (opts.stateFile && loadSnapshot(opts.stateFile, state)) app.log(`state restored from ${opts.stateFile}`);
if (opts.demo) {
  for (const a of await controls.get('signin.seedDemo')({ password: opts.demoPassword })) {
    app.log(`demo account ${a.name} (${a.email}), user id ${a.userId}, password ${a.password}, phone code ${a.code}`);
  }
}
// --deployment <file>: its remote settings document is what the fetch and the fallback hosts
// serve, whatever a saved state held.
if (opts.deployment) {
  const document = JSON.parse(readFileSync(opts.deployment, 'utf8')).remoteSettingDefaultDocument;
  if (document && typeof document === 'object') {
    await controls.get('settings.setDocument')({ device: document.device ?? 'ios', document });
    await controls.get('settings.setFallback')({ document });
  }
}
snapshot?.flush();

function scriptedReply(r) {
  for (let i = 0; i < scripted.length; i++) {
    const s = scripted[i];
    if (s.method && s.method.toUpperCase() !== r.method) continue;
    if (s.host && s.host !== r.host) continue;
    if (s.path && s.path !== r.path && s.path !== r.rawPath) continue;
    if (s.prefix && !r.path.startsWith(s.prefix)) continue;
    if (s.times > 0 && --s.times === 0) scripted.splice(i, 1);
    return s;
  }
  return null;
}

function send(res, reply) {
  if (res.writableEnded || res.destroyed) return;
  const status = reply.status ?? 200;
  if (reply.json !== undefined) {
    res.writeHead(status, { 'content-type': 'application/json' });
    res.end(JSON.stringify(reply.json));
  } else {
    res.writeHead(status, { 'content-type': reply.contentType || 'application/octet-stream', ...(reply.headers || {}) });
    res.end(reply.body ?? '');
  }
}

// Answers one recorded request, whether it came over HTTPS or through the web-socket tunnel: a
// scripted reply first, else the routes. {drop: true} means no reply and a closed connection. A
// script that only holds or delays (no status, json or body) lets the routes answer afterwards.
async function dispatch(r) {
  try {
    return await answer(r);
  } finally {
    snapshot?.changed();
  }
}

async function answer(r) {
  record(r);
  try {
    const s = scriptedReply(r);
    if (s) {
      if (s.hold !== undefined) {
        const hold = holdOf(String(s.hold));
        hold.waiting += 1;
        await hold.gate;
        hold.waiting -= 1;
      }
      if (s.delayMs) await new Promise((resolve) => setTimeout(resolve, s.delayMs));
      if (s.drop) return { drop: true };
      if (s.json !== undefined) return { status: s.status, json: s.json };
      // Binary bodies (pictures) come as Base64.
      if (s.bodyBase64 !== undefined) return { status: s.status, body: Buffer.from(String(s.bodyBase64), 'base64'), contentType: s.contentType };
      if (s.status !== undefined || s.body !== undefined) return { status: s.status, body: s.body ?? '', contentType: s.contentType };
    }
    const found = router.find(r.method, r.rawPath);
    if (!found.route) {
      return { status: found.pathMatched ? 405 : 404, json: { status: 0, message: 'no such call' } };
    }
    r.params = found.params;
    return (await found.route.handler(r, app)) ?? { status: 200, json: { status: 1 } };
  } catch (e) {
    if (e instanceof Refusal) return e.reply;
    app.log('handler failed', r.method, r.path, e);
    return { status: 500, json: { status: 0, message: 'internal error' } };
  }
}

async function handle(req, res) {
  // A caller that goes away (a killed client) gets no answer; the emulator goes on.
  res.on('error', () => {});
  const chunks = [];
  try {
    for await (const chunk of req) chunks.push(chunk);
  } catch {
    return;
  }
  const reply = await dispatch(readRequest(req, Buffer.concat(chunks)));
  if (reply.drop) req.socket.destroy();
  else send(res, reply);
}

function routeUpgrade(req, socket, head) {
  let path = '';
  try { path = new URL(req.url, 'https://host').pathname; } catch { /* the user web socket refuses it */ }
  const taker = upgrades.find((u) => path.startsWith(u.prefix));
  if (taker) taker.handler(req, socket, head);
  else userSockets.upgrade(req, socket, head);
}

function listen(host, port) {
  return new Promise((resolve, reject) => {
    const server = https.createServer({ key: tls.key, cert: tls.cert }, (req, res) => { handle(req, res).catch((e) => app.log('request failed', e)); });
    server.on('upgrade', (req, socket, head) => routeUpgrade(req, socket, head));
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

async function startServers() {
  for (let attempt = 0; attempt < 20; attempt++) {
    const servers = [];
    try {
      const first = await listen(opts.hosts[0], opts.port);
      servers.push(first);
      const port = first.address().port;
      for (const host of opts.hosts.slice(1)) servers.push(await listen(host, port));
      return { servers, port };
    } catch (e) {
      for (const s of servers) s.close();
      if (opts.port || e.code !== 'EADDRINUSE') throw e;
    }
  }
  throw new Error('no free port for every host');
}

const { servers, port } = await startServers();
app.port = port;
process.stdout.write(JSON.stringify({ ready: true, port, ca: tls.ca, hosts: opts.hosts }) + '\n');

const lines = createInterface({ input: process.stdin });
lines.on('line', async (line) => {
  let id = null;
  try {
    const message = JSON.parse(line);
    id = message.id;
    const fn = controls.get(message.cmd);
    if (!fn) throw new Error(`unknown command ${message.cmd}`);
    const result = await fn(message.args || {});
    snapshot?.changed();
    process.stdout.write(JSON.stringify({ id, result: result ?? null }) + '\n');
  } catch (e) {
    process.stdout.write(JSON.stringify({ id, error: String(e?.message || e) }) + '\n');
  }
});
function stop() {
  snapshot?.flush();
  for (const s of servers) s.close();
  process.exit(0);
}
lines.on('close', () => { if (!opts.untilSignal) stop(); });
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
