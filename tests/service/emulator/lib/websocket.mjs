// The user web socket: "/ws/api" on the API's own servers and hosts, one socket per signed-in
// device. The upgrade carries the bearer login token ("authorization"), the account's user id
// ("user") and the device's login UUID ("uuid"), checked as the token-authorized HTTPS calls
// check them. The service pushes text frames {"event", "data"} to every open socket of an
// account: new messages and read receipts ("/user/read"), user notifications ("/user/topic") and
// typing notices ("/user/typing"). Clients send typing frames and HTTP requests tunnelled over
// the socket; those take the same way as HTTPS requests (request log, scripted replies, routes)
// and are answered with "proxy-data" frames. Tests steer connections with the "ws.*" commands.
import { STATUS_CODES } from 'node:http';
import { WebSocketServer, WebSocket } from 'ws';
import { readRequest, readTunnelled } from './request.mjs';
import { Refusal } from './auth.mjs';

const PATH = '/ws/api';
const METHODS = { get: 'GET', post: 'POST', put: 'PUT', delete: 'DELETE' };
const TUNNEL_MODES = ['normal', 'silent', 'status'];

const lower = (name) => String(name ?? '').toLowerCase();
const isId = (v) => (Number.isSafeInteger(v) && v >= 0) || (typeof v === 'string' && /^[0-9]+$/.test(v));

// Answers an upgrade with a plain HTTP refusal and closes the connection.
function refuse(socket, status, json) {
  const text = JSON.stringify(json ?? { status: 0, message: STATUS_CODES[status] ?? 'refused' });
  socket.once('finish', () => socket.destroy());
  socket.end([
    `HTTP/1.1 ${status} ${STATUS_CODES[status] ?? 'Refused'}`,
    'Connection: close',
    'Content-Type: application/json',
    `Content-Length: ${Buffer.byteLength(text)}`,
    '',
    text,
  ].join('\r\n'));
}

// Member accounts of a group (groups area) or anonymous room (chatroom area); null when the
// emulator knows no group of that id.
function membersOf(app, id) {
  const group = app.state.groups?.groups?.get(String(id));
  if (group) return [...group.members.keys()];
  const room = app.state.chatroom?.rooms?.get(Number(id));
  if (room) return [...room.members.keys()];
  return null;
}

// The name an account reads under in an anonymous room: its member name there when known.
function anonymousNameOf(app, id, name) {
  return app.state.chatroom?.rooms?.get(Number(id))?.members.get(name)?.anonymousName ?? name;
}

// Whether the group of that id is an anonymous one (of the groups area or the anonymous-room area).
function isAnonymousGroup(app, id) {
  const group = app.state.groups?.groups?.get(String(id));
  return group ? Boolean(group.anonymous) : Boolean(app.state.chatroom?.rooms?.has(Number(id)));
}

// The name the other members know an account by in an anonymous group, as its messages carry it
// (the groups area's member entry, else the anonymous-room area's); null when it has none.
function senderNameIn(app, id, name) {
  return app.state.groups?.groups?.get(String(id))?.members.get(name)?.anonymousName ??
    app.state.chatroom?.rooms?.get(Number(id))?.members.get(name)?.anonymousName ?? null;
}

// The JSON body of a reply as the tunnel carries it; a body that is not JSON goes as its text.
function dataOf(reply) {
  if (reply.json !== undefined) return reply.json;
  const text = Buffer.isBuffer(reply.body) ? reply.body.toString('utf8') : String(reply.body ?? '');
  try { return JSON.parse(text); } catch { return text; }
}

// record(r) adds a request to the request log; dispatch(r) records and answers one the way an
// HTTPS request is answered ({status, json | body} or {drop: true}).
export function makeUserSockets(app, { record, dispatch }) {
  const server = new WebSocketServer({ noServer: true, clientTracking: false });
  const accounts = new Map(); // account name -> {sockets: Set, opens, frames: [what the account sent]}
  let scripts = new Map(); // account name -> {refuse: {times, status}, stalled, tunnel: {mode, status, data}}

  const connections = (name) => {
    if (!accounts.has(name)) accounts.set(name, { sockets: new Set(), opens: 0, frames: [] });
    return accounts.get(name);
  };
  const scriptOf = (name) => {
    if (!scripts.has(name)) scripts.set(name, { refuse: { times: 0, status: 503 }, stalled: false, tunnel: { mode: 'normal' } });
    return scripts.get(name);
  };
  const openSockets = (name) => [...(accounts.get(name)?.sockets ?? [])].filter((ws) => ws.readyState === WebSocket.OPEN);

  // Sends one text frame to every open socket of an account; answers how many got it.
  function push(name, text) {
    const sockets = openSockets(lower(name));
    for (const ws of sockets) ws.send(text);
    return sockets.length;
  }
  const emit = (name, event, data) => push(name, JSON.stringify({ event, data }));
  const read = (name, topic, payload) => emit(name, '/user/read', { topic, payload: JSON.stringify(payload) });

  function upgrade(req, socket, head) {
    socket.on('error', () => {}); // a client that goes away mid-handshake ends only its own connection
    let path = '';
    try { path = new URL(req.url, 'https://host').pathname; } catch { /* refused below */ }
    if (path !== PATH) return refuse(socket, 404);
    record(readRequest(req, Buffer.alloc(0)));
    let account;
    try {
      account = app.auth.token(req);
    } catch (e) {
      if (e instanceof Refusal) return refuse(socket, e.reply.status, e.reply.json);
      app.log('upgrade check failed', e);
      return refuse(socket, 500);
    }
    if (account.userId === undefined || account.userId === null || req.headers.user !== String(account.userId)) {
      return refuse(socket, 401, { status: 0, message: 'user does not match the token' });
    }
    const uuid = req.headers.uuid;
    if (!uuid || (account.uuid && !app.isDevice(account, uuid))) {
      return refuse(socket, 401, { status: 0, message: 'uuid missing or of another device' });
    }
    const script = scriptOf(account.name);
    if (script.refuse.times !== 0) {
      if (script.refuse.times > 0) script.refuse.times -= 1;
      return refuse(socket, script.refuse.status);
    }
    const peer = { name: account.name, userId: account.userId, uuid, host: req.socket.localAddress.replace(/^::ffff:/, '') };
    server.handleUpgrade(req, socket, head, (ws) => opened(ws, peer));
  }

  function opened(ws, peer) {
    const entry = connections(peer.name);
    entry.sockets.add(ws);
    entry.opens += 1;
    ws.on('error', () => {}); // a broken frame closes only this socket
    ws.on('close', () => entry.sockets.delete(ws));
    ws.on('message', (data, isBinary) => received(ws, peer, data, isBinary));
    if (scriptOf(peer.name).stalled) ws.pause();
  }

  function received(ws, peer, data, isBinary) {
    const { frames } = connections(peer.name);
    if (isBinary) return frames.push({ binary: data.length });
    const text = data.toString('utf8');
    let frame = null;
    try { frame = JSON.parse(text); } catch { /* kept as text */ }
    if (!frame || typeof frame !== 'object' || Array.isArray(frame)) return frames.push({ unparsed: text });
    frames.push(frame);
    if (frame.protocol === 'ws' && frame.path === '/user/typing') typing(peer, frame.body);
    else if (frame.protocol === 'http') tunnel(ws, peer, frame).catch((e) => app.log('tunnel failed', e));
  }

  // A typing notice goes to the person named, or to the other members of a group the sender is in.
  // In an anonymous group, whatever kind the frame claims, it names the typist as its messages
  // there do, by its anonymous name, never by its user id; without such a name it is not passed on.
  function typing(peer, body) {
    if (!body || typeof body !== 'object' || !isId(body.target)) return;
    const data = { type: body.type, from: peer.userId, target: body.target };
    if (body.type === 'user') {
      for (const account of app.state.accounts.values()) {
        if (String(account.userId) === String(body.target)) emit(account.name, '/user/typing', data);
      }
    } else if (body.type === 'chatroom' || body.type === 'anonymous') {
      const members = membersOf(app, body.target);
      if (!members?.includes(peer.name)) return;
      if (body.type === 'anonymous' || isAnonymousGroup(app, body.target)) {
        data.from = senderNameIn(app, body.target, peer.name);
        if (data.from === null) return;
      }
      for (const name of members) if (name !== peer.name) emit(name, '/user/typing', data);
    }
  }

  async function tunnel(ws, peer, frame) {
    const { requestId, path, headers, action, body } = frame;
    if (typeof requestId !== 'string' || !requestId) return; // nothing to answer to
    const script = scriptOf(peer.name).tunnel; // as it stood when the request came
    const answer = (status, data) => {
      if (script.mode === 'silent' || ws.readyState !== WebSocket.OPEN) return;
      ws.send(JSON.stringify({ event: 'proxy-data', requestId, path, response: { status, data } }));
    };
    const method = METHODS[action];
    let r = null;
    if (method && typeof path === 'string' && path.startsWith('/')) {
      try { r = readTunnelled({ host: peer.host, method, path, headers, body }); } catch { r = null; }
    }
    if (!r) return answer(400, { status: 0, message: 'malformed tunnelled request' });
    r.deviceUuid = peer.uuid;
    if (script.mode === 'status') {
      record(r);
      return answer(script.status, script.data);
    }
    const reply = await dispatch(r);
    if (!reply.drop) answer(reply.status ?? 200, dataOf(reply));
  }

  // A read-state upload (the set-read call of the message area): the peer of a one-to-one chat,
  // or every other member of a group, hears of the read unless receipts are off for it
  // ("disable" 1 or 2). The reader's own devices hear of it too when the reading device is known
  // (the UUID of the socket that tunnelled the call, or a "uuid" header): each device skips its
  // own receipts by that UUID.
  function readUploaded(account, topics, disable, req) {
    const uuid = req.deviceUuid ?? req.headers.uuid;
    const quiet = [1, 2].includes(Number(disable));
    for (const item of topics) {
      if (!item || typeof item !== 'object' || typeof item.topic !== 'string') continue;
      let claimed = null;
      try { claimed = JSON.parse(item.payload); } catch { /* time and receiver from the item */ }
      if (!claimed || typeof claimed !== 'object') claimed = {};
      const payload = {
        type: 11,
        user_id: account.name,
        receiver: typeof claimed.receiver === 'string' ? claimed.receiver : '',
        time: Number.isSafeInteger(claimed.time) ? claimed.time : Number.isSafeInteger(item.server_time) ? item.server_time : Date.now(),
        uuid: uuid ?? '',
      };
      let m = /^user\/([^/]+)\/MessageBox$/.exec(item.topic);
      if (m) {
        const peer = lower(m[1]);
        if (!quiet && peer !== account.name && app.account(peer)) read(peer, `user/${peer}/MessageBox`, payload);
        if (uuid) read(account.name, `user/${account.name}/MessageBox`, payload);
        continue;
      }
      m = /^(chatroom|anonymous)\/([0-9]+)\/MessageBox$/.exec(item.topic);
      const members = m ? membersOf(app, m[2]) : null;
      if (!members?.includes(account.name)) continue;
      if (m[1] === 'anonymous') payload.user_id = anonymousNameOf(app, m[2], account.name);
      for (const name of members) {
        if (name === account.name ? uuid : !quiet) read(name, item.topic, payload);
      }
    }
  }

  // A message put into an account's box: its devices are told to fetch.
  function delivered(name, entry) {
    read(name, entry.topic, { type: entry.type ?? 1, sequence_id: entry.sequence_id });
  }

  // --- Test commands ---
  const named = (account) => {
    if (account === undefined || account === null || account === '') throw new Error('account missing');
    return lower(account);
  };
  // A frame to the account's open sockets: {account, frame (an object, or a text sent as it is)};
  // answers how many sockets got it.
  app.control('ws.push', ({ account, frame }) =>
    push(named(account), typeof frame === 'string' ? frame : JSON.stringify(frame)));
  // A user notification ("/user/topic"): {account, data}.
  app.control('ws.notify', ({ account, data }) => emit(named(account), '/user/topic', data));
  // A read receipt ("/user/read", type 11): {account, topic, user_id, receiver, time (ms), uuid?}.
  app.control('ws.readReceipt', ({ account, topic, user_id, receiver, time, uuid }) =>
    read(named(account), topic, { type: 11, user_id, receiver, time, uuid }));
  // Closes the account's open sockets: {account, code? (1000), hard? (cut the connection without
  // a close frame)}; answers how many.
  app.control('ws.drop', ({ account, code = 1000, hard = false }) => {
    const sockets = openSockets(named(account));
    for (const ws of sockets) {
      if (hard) ws.terminate();
      else ws.close(code);
    }
    return sockets.length;
  });
  // Stops (on) or resumes reading the account's sockets, open now or opened later: pings go
  // unanswered and frames wait until reading resumes. {account, on}; answers how many are open.
  app.control('ws.stall', ({ account, on }) => {
    const name = named(account);
    scriptOf(name).stalled = Boolean(on);
    const sockets = openSockets(name);
    for (const ws of sockets) {
      if (on) ws.pause();
      else ws.resume();
    }
    return sockets.length;
  });
  // Refuses the account's next upgrades that pass the checks: {account, times (n, -1 always,
  // 0 stops), status? (503)}.
  app.control('ws.refuse', ({ account, times, status = 503 }) => {
    if (!Number.isInteger(times) || times < -1) throw new Error('times must be -1 or more');
    if (!Number.isInteger(status) || status < 400 || status > 599) throw new Error('status must be from 400 to 599');
    scriptOf(named(account)).refuse = { times, status };
    return true;
  });
  // How the account's tunnelled requests are answered: {account, mode: "normal" (by the routes),
  // "silent" (handled by the routes, the answer never sent) or "status" (recorded, not handled,
  // answered with status? (500) and data? (null))}.
  app.control('ws.tunnel', ({ account, mode, status = 500, data = null }) => {
    if (!TUNNEL_MODES.includes(mode)) throw new Error(`unknown tunnel mode ${mode}`);
    if (!Number.isInteger(status)) throw new Error('status must be a whole number');
    scriptOf(named(account)).tunnel = { mode, status, data };
    return true;
  });
  // {account} -> {open: sockets open now, opens: upgrades accepted so far, frames: every frame the
  // account sent, in order (JSON objects as sent; {"unparsed": text} or {"binary": size} else)}.
  app.control('ws.connections', ({ account }) => {
    const name = named(account);
    const entry = accounts.get(name);
    return { open: openSockets(name).length, opens: entry?.opens ?? 0, frames: entry?.frames ?? [] };
  });

  return {
    // Answers an upgrade of the API's servers (paths other than its own are refused with 404).
    upgrade,
    push,
    emit,
    delivered,
    readUploaded,
    // Ends refusals, stalls and tunnel modes (with the scripted replies).
    clearScripts() {
      for (const [name, script] of scripts) {
        if (script.stalled) for (const ws of openSockets(name)) ws.resume();
      }
      scripts = new Map();
    },
    // Forgets the frames received and the count of opens (with the request log).
    clearFrames() {
      for (const entry of accounts.values()) {
        entry.frames = [];
        entry.opens = 0;
      }
    },
  };
}
