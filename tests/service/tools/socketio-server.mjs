// The npm socket.io server for the Socket.IO client's tests: HTTPS on loopback with a certificate
// authority of its own (made in --dir), the namespaces "/" and "/admin" behind a middleware that
// refuses every token but "good-token" with "Authentication error", and a TCP relay in front of
// it that tests can cut or freeze (a dropped or silent network). Every event a client sends is
// recorded and, when it asks for an acknowledgement, acknowledged with its own data list.
// Driven by JSON lines on stdin ({"id", "cmd", "args"} -> {"id", "result"} or {"id", "error"});
// it ends when stdin closes. Usage: node socketio-server.mjs --dir D [--ping-interval MS]
// [--ping-timeout MS]
import https from 'node:https';
import net from 'node:net';
import { mkdirSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { Server } from 'socket.io';
import { makeCertificates } from '../emulator/lib/tls.mjs';

const opts = { dir: null, pingInterval: 25000, pingTimeout: 20000 };
for (let i = 2; i < process.argv.length; i += 2) {
  const [key, value] = [process.argv[i], process.argv[i + 1]];
  if (key === '--dir') opts.dir = value;
  else if (key === '--ping-interval') opts.pingInterval = Number(value);
  else if (key === '--ping-timeout') opts.pingTimeout = Number(value);
  else throw new Error(`unknown option ${key}`);
}
if (!opts.dir) throw new Error('--dir is required');
mkdirSync(opts.dir, { recursive: true });
const tls = makeCertificates(opts.dir, ['127.0.0.1']);

const server = https.createServer({ key: tls.key, cert: tls.cert });
const io = new Server(server, { pingInterval: opts.pingInterval, pingTimeout: opts.pingTimeout, transports: ['websocket'] });

let received = []; // {nsp, id, event, args, acked}
let disconnects = []; // {nsp, id, reason}
let pongs = 0;

io.engine.on('connection', (conn) => {
  conn.on('packet', (packet) => { if (packet.type === 'pong') pongs += 1; });
});

function serve(nsp) {
  nsp.use((socket, next) => {
    if (socket.handshake.query.token !== 'good-token') next(new Error('Authentication error'));
    else next();
  });
  nsp.on('connection', (socket) => {
    socket.onAny((event, ...args) => {
      const ack = typeof args[args.length - 1] === 'function' ? args.pop() : null;
      received.push({ nsp: nsp.name, id: socket.id, event, args, acked: Boolean(ack) });
      if (ack && event !== 'silent') ack(...args);
    });
    socket.on('disconnect', (reason) => disconnects.push({ nsp: nsp.name, id: socket.id, reason }));
  });
}
serve(io.of('/'));
serve(io.of('/admin'));

// The relay: one upstream connection per client connection; a frozen pair forwards nothing more.
const pairs = new Set();
const relay = net.createServer((client) => {
  const upstream = net.connect(server.address().port, '127.0.0.1');
  const pair = { client, upstream, frozen: false };
  pairs.add(pair);
  const forward = (from, to) => from.on('data', (chunk) => { if (!pair.frozen) to.write(chunk); });
  forward(client, upstream);
  forward(upstream, client);
  const end = () => { client.destroy(); upstream.destroy(); pairs.delete(pair); };
  client.on('error', end).on('close', end);
  upstream.on('error', end).on('close', end);
});

const sockets = (name = '/') => [...io.of(name).sockets.values()];

const commands = {
  connections: ({ nsp } = {}) => sockets(nsp).map((s) => ({ id: s.id, nsp: s.nsp.name, query: s.handshake.query })),
  engineClients: () => io.engine.clientsCount,
  received: () => received,
  disconnects: () => disconnects,
  pongs: () => pongs,
  clear: () => { received = []; disconnects = []; pongs = 0; return true; },
  // {event, args, nsp?}: to every socket of the namespace; answers how many got it.
  emit: ({ event, args = [], nsp }) => { const list = sockets(nsp); for (const s of list) s.emit(event, ...args); return list.length; },
  // {event, args, timeoutMs}: to the one socket of "/"; answers the client's acknowledgement list.
  emitWithAck: async ({ event, args = [], timeoutMs = 5000 }) => {
    const [socket] = sockets();
    if (!socket) throw new Error('no socket');
    return await new Promise((resolve, reject) => {
      socket.timeout(timeoutMs).emit(event, ...args, (err, ...answer) => (err ? reject(err) : resolve(answer)));
    });
  },
  // The server leaves every socket of the namespace (a Socket.IO disconnect packet); with close
  // the engine connections close too.
  disconnectSockets: ({ nsp, close = false } = {}) => { const list = sockets(nsp); for (const s of list) s.disconnect(close); return list.length; },
  // Closes every engine connection without a Socket.IO disconnect (a transport close).
  closeTransports: () => { const list = Object.values(io.engine.clients); for (const c of list) c.close(); return list.length; },
  // Cuts every relayed TCP connection, or freezes them (nothing forwarded any more, nothing closed).
  cut: () => { const n = pairs.size; for (const p of [...pairs]) { p.client.destroy(); p.upstream.destroy(); } return n; },
  freeze: () => { for (const p of pairs) p.frozen = true; return pairs.size; },
};

server.listen(0, '127.0.0.1', () => {
  relay.listen(0, '127.0.0.1', () => {
    process.stdout.write(JSON.stringify({ ready: true, port: server.address().port, relayPort: relay.address().port, ca: tls.ca }) + '\n');
  });
});

const lines = createInterface({ input: process.stdin });
lines.on('line', async (line) => {
  let id = null;
  try {
    const message = JSON.parse(line);
    id = message.id;
    const fn = commands[message.cmd];
    if (!fn) throw new Error(`unknown command ${message.cmd}`);
    const result = await fn(message.args || {});
    process.stdout.write(JSON.stringify({ id, result: result ?? null }) + '\n');
  } catch (e) {
    process.stdout.write(JSON.stringify({ id, error: String(e?.message || e) }) + '\n');
  }
});
lines.on('close', () => process.exit(0));
