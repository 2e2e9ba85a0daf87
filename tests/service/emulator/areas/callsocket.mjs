// The call signalling server of the older call engine: the npm socket.io server on the API's own
// HTTPS servers under "/socket.io/" (web-socket transport only). A connection names its call in
// its query: token (the login token), userId, roomId, character (0 the caller, 1 the callee),
// device, uuid, client_ver; one whose token is not the user's, or whose user is not that party of
// the room, is refused with "Authentication error". The server relays between the two parties:
// "sdp" and "candidate" reach the other party as "remoteRtcData", "remotePeerInfo" as itself,
// both unchanged. "msg" {"type": "currentRoomType"} is answered with the room information
// ("remoteMsg"); every join, "calleeAcceptCall" and "changeCallType" sends it to both parties.
// "hangup" (or the REST hang-up) closes the room and reaches both parties as "hangup"; a room not
// answered before its closing time sends "timeout" to both. Rooms are the signalling area's calls.
import http from 'node:http';
import { Server } from 'socket.io';

const lower = (name) => String(name ?? '').toLowerCase();
const withoutAck = (args) => args.filter((a) => typeof a !== 'function');

export function register(app) {
  // Never listens: the API's servers hand it their upgrades of "/socket.io/".
  const hub = http.createServer();
  const io = new Server(hub, { path: '/socket.io/', transports: ['websocket'], serveClient: false, destroyUpgrade: false });
  app.upgrade('/socket.io/', (req, socket, head) => {
    socket.on('error', () => {}); // a client that goes away ends only its own connection
    hub.emit('upgrade', req, socket, head);
  });

  let events = []; // what the parties sent and where it went
  let refusals = []; // refused connections: {roomId, userId, character}

  const partyRoom = (call, side) => `${call.roomId}-${call.startTime}:${side}`;
  const otherSide = (side) => (side === 'caller' ? 'callee' : 'caller');
  const toBoth = (call) => io.to([partyRoom(call, 'caller'), partyRoom(call, 'callee')]);
  const partyCount = (call, side) => io.of('/').adapter.rooms.get(partyRoom(call, side))?.size ?? 0;

  function roomInfo(call, type) {
    const data = {
      code: 0,
      isCalleeJoinRoom: call.calleeJoined,
      isCallerJoinRoom: call.callerJoined,
      isCalleeAcceptCall: call.accepted,
      roomCloseTime: call.roomCloseTime,
      callType: call.callType,
    };
    if (call.calleeUuid) data.uuid = call.calleeUuid;
    return { type, data };
  }
  const roomClosed = () => ({ type: 'roomClose', data: { code: 2 } });

  // What the signalling area tells of its rooms.
  app.callRooms = {
    hungUp: (call) => toBoth(call).emit('hangup', {}),
    timedOut: (call) => toBoth(call).emit('timeout', {}),
  };

  io.use((socket, next) => {
    const q = socket.handshake.query;
    const account = [...app.state.accounts.values()].find((a) => a.token && a.token === q.token);
    const call = typeof q.roomId === 'string' ? app.signalingCalls?.callOf(q.roomId) : null;
    const side = q.character === '0' ? 'caller' : q.character === '1' ? 'callee' : null;
    if (!account || !call || !side || lower(q.userId) !== account.name || call[side] !== account.name) {
      refusals.push({ roomId: q.roomId ?? null, userId: q.userId ?? null, character: q.character ?? null });
      return next(new Error('Authentication error'));
    }
    socket.data.party = { call, side, name: account.name };
    return next();
  });

  io.on('connection', (socket) => {
    const { call, side, name } = socket.data.party;
    const record = (event, args, as, to) => events.push({ roomId: call.roomId, from: name, side, event, args, as, to });
    socket.join(partyRoom(call, side));
    if (call.state === 'ended') {
      socket.emit('remoteMsg', roomClosed());
    } else {
      call[side === 'caller' ? 'callerJoined' : 'calleeJoined'] = true;
      toBoth(call).emit('remoteMsg', roomInfo(call, 'join'));
    }

    const relay = (event, as) => (...raw) => {
      const args = withoutAck(raw);
      if (call.state === 'ended') return record(event, args, null, 0);
      const other = otherSide(side);
      record(event, args, as, partyCount(call, other));
      socket.to(partyRoom(call, other)).emit(as, ...args);
    };
    socket.on('sdp', relay('sdp', 'remoteRtcData'));
    socket.on('candidate', relay('candidate', 'remoteRtcData'));
    socket.on('remotePeerInfo', relay('remotePeerInfo', 'remotePeerInfo'));

    socket.on('msg', (...raw) => {
      const args = withoutAck(raw);
      const request = args[0] && typeof args[0] === 'object' ? args[0] : {};
      record('msg', args, 'remoteMsg', 1);
      if (call.state === 'ended') return socket.emit('remoteMsg', roomClosed());
      if (request.type === 'currentRoomType') return socket.emit('remoteMsg', roomInfo(call, request.type));
      if (request.type === 'calleeAcceptCall') {
        if (side !== 'callee') return undefined;
        app.signalingCalls.accept(call);
        return toBoth(call).emit('remoteMsg', roomInfo(call, request.type));
      }
      if (request.type === 'changeCallType') {
        const callType = request.data?.callType;
        if (callType !== 'audio' && callType !== 'video') return undefined;
        call.callType = callType;
        return toBoth(call).emit('remoteMsg', roomInfo(call, request.type));
      }
      return undefined;
    });

    // The hang-up goes back to its sender too: its engine ends once the server confirms it.
    socket.on('hangup', (...raw) => {
      const args = withoutAck(raw);
      if (!app.signalingCalls.endCall(call, 'hangup')) {
        record('hangup', args, 'hangup', 1);
        return socket.emit('hangup', ...args);
      }
      call.hangups.push({ by: name, character: side === 'caller' ? 0 : 1, socket: true });
      record('hangup', args, 'hangup', partyCount(call, otherSide(side)));
      return toBoth(call).emit('hangup', ...args);
    });
  });

  const matching = ({ roomId, user, side } = {}) => [...io.of('/').sockets.values()].filter((s) => {
    const party = s.data.party;
    return (!roomId || party.call.roomId === roomId) && (!user || party.name === lower(user)) && (!side || party.side === side);
  });

  // --- Test commands ---
  // What the parties sent, in order: {roomId, from, side, event, args, as (what it was relayed
  // as, null when dropped), to (how many sockets it was sent to)}.
  app.control('signaling.socketEvents', ({ roomId } = {}) => events.filter((e) => !roomId || e.roomId === roomId));
  app.control('signaling.socketRefusals', () => refusals);
  app.control('signaling.clearSocketEvents', () => { events = []; refusals = []; return true; });
  // The open signalling connections: {roomId, user, side, id, query (without the token)}.
  app.control('signaling.socketConnections', (args) => matching(args).map((s) => {
    const { token, ...query } = s.handshake.query;
    return { roomId: s.data.party.call.roomId, user: s.data.party.name, side: s.data.party.side, id: s.id, query };
  }));
  // Ends a party's connections: {roomId?, user?, side?, how: "close" (the engine connection
  // closes) or "cut" (its TCP connection is cut)}; answers how many.
  app.control('signaling.killSocket', ({ how = 'close', ...which } = {}) => {
    const list = matching(which);
    for (const s of list) {
      if (how === 'cut') s.conn.request?.socket?.destroy();
      else s.conn.close();
    }
    return list.length;
  });
}
