// One-to-one call signalling of the older call engine and the call-quality records. Every call
// carries the bearer login token of the account it names; invitations and queries also name the
// account's device ("uuid", its login UUID) when the account has one. An invitation opens a call
// room "<caller>-<callee>" that rings on the callee's devices until it is fetched by the
// incoming-call query, answered over the call signalling socket (areas/callsocket.mjs), or closed
// by its ring time; either party's hang-up ends it. Invitation and query answer the same record:
// {code, msg (the room id), iceServers, iceServers2, startTime, callType}, the ICE lists pointing
// at the TURN server a test names (signaling.setTurn), empty without one.
const OK = 1;
const NO_SUCH_ACCOUNT = 2;
const BUSY = 3; // the callee (or the caller) is in another call
const NO_SUCH_CALL = 4;
const NO_INCOMING_CALL = 5;
const NO_PERMISSION = 31;
const RING_MS = 60000; // how long a room waits for the callee's answer

// Keys of a quality record and the JSON types the service takes for them.
const RECORD_TYPES = {
  userId: 'string', room: 'string', turnDomain: 'string', callingDuration: 'integer',
  localIp: 'string', remoteIp: 'string', localNetworkType: 'string', remoteNetworkType: 'string',
  receivePackage: 'integer', receivePackageLost: 'integer', sendPackage: 'integer', sendPackageLost: 'integer',
  misc: 'string', delayMax: 'number', delayMin: 'number', delayAvg: 'number', totalCount: 'integer',
  createOfferTimes: 'integer', sendJitter: 'number', receivedJitter: 'number', remoteAudioCodec: 'string',
  localAudioCodec: 'string', audioOutputLevel: 'integer', socketIoReconnect: 'integer', networkType: 'string',
  timezone: 'string', isp: 'string', device: 'string', deviceModel: 'string', wifiSsid: 'string',
  overDelayCount: 'integer', stdDelay: 'number', apiResponseTime: 'integer', turnSpeedTestRecord: 'string',
  turnSpeedTestRecord2: 'string', userRating: 'number', callState: 'integer', isAgora: 'number',
  lowBitrateCount: 'integer', lowBitrateCount1: 'integer', lowBitrateCount2: 'integer', callRating: 'string',
};
const REQUIRED = ['userId', 'receivePackage', 'receivePackageLost', 'sendPackage', 'sendPackageLost'];

function areaState(app) {
  if (!app.state.signaling) {
    app.state.signaling = {
      // "<room id>-<start ms>" -> {roomId, caller, callee, callType, callerUuid, calleeUuid (the device
      // that fetched it), startTime, roomCloseTime, state ("ringing", "accepted", "ended"),
      // endReason, fetched, callerJoined, calleeJoined, accepted, hangups}
      calls: new Map(),
      records: [], // quality records as received, with the account that sent them
    };
  }
  return app.state.signaling;
}

const lower = (name) => String(name ?? '').toLowerCase();
const isText = (v) => typeof v === 'string';
const bodyOf = (req) => (req.json && typeof req.json === 'object' && !Array.isArray(req.json) ? req.json : {});
const status = (code, message) => ({ status: 200, json: { status: code, message } });
const refusal = (code, msg) => ({ status: 200, json: { code, msg } });

function ofType(value, type) {
  if (type === 'string') return typeof value === 'string';
  if (type === 'integer') return typeof value === 'number' && Number.isInteger(value);
  return typeof value === 'number' && Number.isFinite(value);
}

export function register(app) {
  const s = () => areaState(app);
  const config = { ringMs: RING_MS, turn: null };
  const ringTimers = new Map(); // call key -> timer

  // The token's account, which must be the one the path names, on its own device.
  function caller(req, named, uuid) {
    const account = app.auth.token(req);
    if (lower(named) !== account.name) {
      return { refused: app.fail(401, { status: 0, message: 'token does not belong to this account' }) };
    }
    if (uuid !== undefined && (!isText(uuid) || !uuid || (account.uuid && !app.isDevice(account, uuid)))) {
      return { refused: app.fail(401, { status: 0, message: 'unknown device' }) };
    }
    return { account };
  }

  // The signalling fields both calls carry.
  function badSignalFields(body) {
    if (!Array.isArray(body.turnRank)) return 'turnRank';
    if ('isAgora' in body && typeof body.isAgora !== 'number') return 'isAgora';
    return null;
  }

  const keyOf = (call) => `${call.roomId}-${call.startTime}`;
  const live = (name) => [...s().calls.values()].find((c) => c.state !== 'ended' && (c.callee === name || c.caller === name));
  // In a call of either generation (the newer one's rooms are the bvcall area's).
  const busy = (name) => Boolean(live(name)) ||
    [...(app.state.bvcall?.rooms?.values() ?? [])].some((r) => r.state !== 'ended' && (r.caller === name || r.callee === name));
  // The latest call of a room id (a pair's calls share it).
  const callOf = (roomId) => [...s().calls.values()].filter((c) => c.roomId === roomId).pop() ?? null;

  function endCall(call, reason) {
    if (call.state === 'ended') return false;
    call.state = 'ended';
    call.endReason = reason;
    clearTimeout(ringTimers.get(keyOf(call)));
    ringTimers.delete(keyOf(call));
    return true;
  }

  function openCall(from, to, callType, callerUuid) {
    let startTime = Date.now();
    while (s().calls.has(`${from}-${to}-${startTime}`)) startTime += 1;
    const call = {
      roomId: `${from}-${to}`, caller: from, callee: to, callType, callerUuid, calleeUuid: '', startTime,
      roomCloseTime: startTime + config.ringMs, state: 'ringing', endReason: null, fetched: false,
      callerJoined: false, calleeJoined: false, accepted: false, hangups: [],
    };
    s().calls.set(keyOf(call), call);
    // A room nobody answered in time closes; both parties hear of it on the signalling socket.
    const timer = setTimeout(() => {
      if (call.state === 'ringing' && endCall(call, 'timeout')) app.callRooms?.timedOut(call);
    }, config.ringMs);
    timer.unref?.();
    ringTimers.set(keyOf(call), timer);
    return call;
  }

  // What the call signalling socket needs of the rooms.
  app.signalingCalls = {
    callOf,
    endCall,
    accept(call) {
      if (call.state !== 'ringing') return false;
      call.state = 'accepted';
      call.accepted = true;
      clearTimeout(ringTimers.get(keyOf(call)));
      ringTimers.delete(keyOf(call));
      return true;
    },
  };

  // The ICE lists of a reply: STUN and TURN of the test's coturn for the main peer, its TURN
  // alone for the relay-only backup peer.
  function iceLists() {
    const t = config.turn;
    if (!t) return { iceServers: [], iceServers2: [] };
    const credential = { username: t.user, password: t.password };
    const turn = { urls: `turn:${t.host}:${t.port}?transport=udp`, credential };
    return { iceServers: [{ urls: `stun:${t.host}:${t.port}` }, turn], iceServers2: [{ ...turn, credential: { ...credential } }] };
  }
  const replyOf = (call) => app.ok({ code: OK, msg: call.roomId, ...iceLists(), startTime: call.startTime, callType: call.callType });

  // --- Test commands ---
  app.control('signaling.calls', () => [...s().calls.values()]);
  app.control('signaling.records', () => s().records);
  // A call to `callee` from `caller`, ringing: {caller, callee, callType?}; answers the room id.
  app.control('signaling.ring', ({ caller: from, callee, callType }) =>
    openCall(lower(from), lower(callee), callType ?? 'audio', '').roomId);
  // How long rooms opened from now on ring before they time out: {ms} (60000 at start).
  app.control('signaling.setRingTime', ({ ms }) => {
    if (!Number.isInteger(ms) || ms <= 0) throw new Error('ms must be a positive whole number');
    config.ringMs = ms;
    return true;
  });
  // The TURN server the replies' ICE lists name: {host, port, user, password}; without a host
  // the lists are empty again.
  app.control('signaling.setTurn', ({ host, port, user, password } = {}) => {
    config.turn = host ? { host: String(host), port: Number(port), user: String(user ?? ''), password: String(password ?? '') } : null;
    return true;
  });

  app.route('POST', '/signaling/Call/V3/invite/:caller', (req) => {
    const body = bodyOf(req);
    const { account, refused } = caller(req, req.params.caller, body.uuid);
    if (refused) return refused;
    const bad = badSignalFields(body) ??
      (!isText(body.callee) || !body.callee ? 'callee' : null) ??
      (!['audio', 'video'].includes(body.callType) ? 'callType' : null);
    if (bad) return app.fail(400, { status: 0, message: `missing or malformed: ${bad}` });
    const callee = app.account(body.callee);
    if (!callee) return refusal(NO_SUCH_ACCOUNT, 'no such callee');
    if (callee.name === account.name) return refusal(NO_PERMISSION, 'cannot call yourself');
    if (busy(callee.name) || busy(account.name)) return refusal(BUSY, 'busy');
    const call = openCall(account.name, callee.name, body.callType, body.uuid);
    // The callee's devices hear of it on the user web socket (type 5, the older generation's
    // form without "version") and fetch it.
    app.userSocket?.emit(callee.name, '/user/topic',
      { type: 5, payload: { msg: call.roomId, callType: call.callType, startTime: call.startTime } });
    return replyOf(call);
  });

  app.route('PUT', '/signaling/Call/V3/incomingCallQuery/:user', (req) => {
    const body = bodyOf(req);
    const { account, refused } = caller(req, req.params.user, body.uuid);
    if (refused) return refused;
    const bad = badSignalFields(body);
    if (bad) return app.fail(400, { status: 0, message: `missing or malformed: ${bad}` });
    const call = [...s().calls.values()].find((c) => c.state === 'ringing' && c.callee === account.name);
    if (!call) return refusal(NO_INCOMING_CALL, 'no incoming call');
    call.fetched = true;
    call.calleeUuid = body.uuid;
    return replyOf(call);
  });

  // Either party hangs up, naming itself as the user and its side as the character (0 the
  // caller, 1 the callee).
  app.route('DELETE', '/signaling/hangup', (req) => {
    const account = app.auth.token(req);
    const { roomId, userId, character } = req.query;
    if (!isText(roomId) || !roomId || !isText(userId) || !['0', '1'].includes(character)) {
      return app.fail(400, { status: 0, message: 'roomId, userId and character are required' });
    }
    const call = callOf(roomId);
    const side = character === '0' ? call?.caller : call?.callee;
    if (!call || lower(userId) !== account.name || side !== account.name) {
      return status(NO_SUCH_CALL, 'no such call of this party');
    }
    call.hangups.push({ by: account.name, character: Number(character) });
    if (endCall(call, 'hangup')) app.callRooms?.hungUp(call);
    return app.ok({ status: OK });
  });

  app.route('POST', '/brisvane/record/phone/quality', (req) => {
    const account = app.auth.token(req);
    const body = bodyOf(req);
    const missing = REQUIRED.filter((k) => !(k in body));
    const wrong = Object.keys(body).filter((k) => !(k in RECORD_TYPES) || !ofType(body[k], RECORD_TYPES[k]));
    if (missing.length || wrong.length) {
      return app.fail(400, { status: 0, message: `missing: ${missing.join(', ')}; malformed: ${wrong.join(', ')}` });
    }
    if (body.userId !== String(account.userId)) return app.fail(401, { status: 0, message: 'record of another account' });
    s().records.push({ account: account.name, record: body });
    return app.ok({ status: OK });
  });
}
