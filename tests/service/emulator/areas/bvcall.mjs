// One-to-one call signalling of the newer call engine under "/signaling/v4". Every call is signed
// for its account (x-username, x-nonce, x-timestamp, x-signature) and carries that account's JWT
// ("Authorization: Bearer <jwt>") and its device ("device_uuid"); a signature of another account
// is refused with 401. An invitation opens a room "<caller>-<callee>-<start ms>" holding the
// caller's offer; it rings until the callee accepts with its answer, either party hangs up, or its
// ring time runs out. Both parties push candidates, which the service numbers per room, and poll
// the room: the reply names the room's state, the callee's answer (to the caller once accepted)
// and the other side's candidates newer than the "candidateId" the poll names. A poll of a room
// that is over answers HTTP 400 with status 701 (no such room), 800 (hung up) or 850 (rang out).
// A side ("character": 0 the caller, 1 the callee) must be the token's account.
const OK = 1;
const NO_SUCH_ACCOUNT = 2;
const BUSY = 3;
const NO_SUCH_CALL = 4;
const NO_INCOMING_CALL = 5;
const NO_PERMISSION = 31;
const ROOM_UNKNOWN = 701;
const ROOM_HUNG_UP = 800;
const ROOM_RANG_OUT = 850;
const RING_MS = 60000;

function areaState(app) {
  if (!app.state.bvcall) {
    // roomId -> {roomId, caller, callee, callType, callerSDP, calleeSDP, callerUuid, calleeUuid,
    // callerStartTime, calleeAcceptedTime, state ("ringing", "accepted", "ended"), endReason,
    // callerHasAgora, callerHasLiveKit, calleeHasAgora, calleeHasLiveKit, candidates [{id, character,
    // data}], nextCandidateId, hangups [{by, character}], startTimes [{by, time}], callTypeChanges}
    app.state.bvcall = { rooms: new Map() };
  }
  return app.state.bvcall;
}

const isText = (v) => typeof v === 'string';
const isFlag = (v) => typeof v === 'boolean';
const isWhole = (v) => typeof v === 'number' && Number.isInteger(v);
const bodyOf = (req) => (req.json && typeof req.json === 'object' && !Array.isArray(req.json) ? req.json : {});

export function register(app) {
  const s = () => areaState(app);
  const config = { ringMs: RING_MS, turn: null };
  const ringTimers = new Map();

  const ok = (data, message = 'success') => app.ok(data === undefined ? { status: OK, message } : { status: OK, message, data });
  const answer = (status, message) => app.ok({ status, message });
  const malformed = (what) => app.fail(400, { status: 0, message: `missing or malformed: ${what}` });

  // The signing account, which must own the JWT and, when it has devices, name one of them.
  function party(req) {
    const signer = app.auth.signed(req);
    const account = app.auth.jwt(req);
    if (!signer || String(signer).toLowerCase() !== account.name) {
      return { refused: app.fail(401, { status: 0, message: 'signature of another account' }) };
    }
    const device = req.headers.device_uuid;
    if (account.uuid && !app.isDevice(account, device)) {
      return { refused: app.fail(401, { status: 0, message: 'unknown device' }) };
    }
    return { account };
  }

  const sideOf = (room, character) => (character === 0 ? room.caller : character === 1 ? room.callee : null);
  const live = (name) => [...s().rooms.values()].find((r) => r.state !== 'ended' && (r.caller === name || r.callee === name));
  // In a call of either generation (the older one's rooms are the signaling area's).
  const busy = (name) => Boolean(live(name)) ||
    [...(app.state.signaling?.calls?.values() ?? [])].some((c) => c.state !== 'ended' && (c.caller === name || c.callee === name));

  function endRoom(room, reason) {
    if (room.state === 'ended') return false;
    room.state = 'ended';
    room.endReason = reason;
    clearTimeout(ringTimers.get(room.roomId));
    ringTimers.delete(room.roomId);
    app.callHistory?.roomEnded(room);
    return true;
  }

  // The room a request names, when the account is the side it claims (every side when
  // `character` is undefined); else the refusal.
  function roomOf(body, account, character) {
    if (!isText(body.roomId) || !body.roomId) return { refused: malformed('roomId') };
    if (character !== undefined && !(character === 0 || character === 1)) return { refused: malformed('character') };
    const room = s().rooms.get(body.roomId);
    if (!room) return { refused: app.fail(400, { status: ROOM_UNKNOWN, message: 'no such room' }) };
    const allowed = character === undefined ? [room.caller, room.callee] : [sideOf(room, character)];
    if (!allowed.includes(account.name)) return { refused: app.fail(403, { status: NO_PERMISSION, message: 'not a party of this room' }) };
    return { room };
  }

  // A room that is over answers as the poll reads it.
  const over = (room) => app.fail(400, {
    status: room.endReason === 'timeout' ? ROOM_RANG_OUT : room.endReason === 'closed' ? ROOM_UNKNOWN : ROOM_HUNG_UP,
    message: 'call is over',
  });

  const turnList = () => {
    const t = config.turn;
    if (!t) return [];
    return [{ url: `turn:${t.host}:${t.port}?transport=udp`, credential: { username: t.user, password: t.password } }];
  };
  const agoraOf = (room) => ({ appID: 'emulator-app', channelId: room.roomId, token: `agora-${room.roomId}` });
  const roomInfo = (room) => ({
    roomId: room.roomId, callType: room.callType, callerStartTime: room.callerStartTime,
    isCalleeAcceptCall: room.state !== 'ringing' && Boolean(room.calleeSDP), calleeAcceptedTime: room.calleeAcceptedTime,
    calleeDeviceUuid: room.calleeUuid, callerHasAgora: room.callerHasAgora, callerHasLiveKit: room.callerHasLiveKit,
    calleeHasAgora: room.calleeHasAgora, calleeHasLiveKit: room.calleeHasLiveKit,
  });

  // A ringing room, announced to the callee's user web sockets as a user notification of type 5
  // with "version" 2 (the newer generation's).
  function openRoom(caller, callee, callType, SDP, uuid, hasAgora, hasLiveKit) {
    let start = Date.now();
    while (s().rooms.has(`${caller}-${callee}-${start}`)) start += 1;
    const room = {
      roomId: `${caller}-${callee}-${start}`, caller, callee, callType, callerSDP: SDP, calleeSDP: '', callerUuid: uuid,
      calleeUuid: '', callerStartTime: start, calleeAcceptedTime: 0, state: 'ringing', endReason: null,
      callerHasAgora: hasAgora, callerHasLiveKit: hasLiveKit, calleeHasAgora: false, calleeHasLiveKit: false,
      candidates: [], nextCandidateId: 1, hangups: [], startTimes: [], callTypeChanges: [],
    };
    s().rooms.set(room.roomId, room);
    const timer = setTimeout(() => { if (room.state === 'ringing') endRoom(room, 'timeout'); }, config.ringMs);
    timer.unref?.();
    ringTimers.set(room.roomId, timer);
    app.userSocket?.emit(callee, '/user/topic',
      { type: 5, payload: { msg: room.roomId, callType, startTime: start, version: 2 } });
    return room;
  }

  // --- Test commands ---
  // A second call to a callee who is in a call, which the service lets ring (the invitation
  // would answer busy): {caller, callee, callType? ("audio"), SDP? (a stand-in offer)}; opens and
  // announces the room like an invitation and answers its id.
  app.control('bvcall.ring', ({ caller, callee, callType = 'audio', SDP }) => {
    const from = app.account(String(caller ?? ''));
    const to = app.account(String(callee ?? ''));
    if (!from || !to || from.name === to.name) throw new Error('caller and callee must be two known accounts');
    if (!['audio', 'video'].includes(callType)) throw new Error('callType must be audio or video');
    const offer = isText(SDP) && SDP ? SDP : JSON.stringify({ type: 'offer', sdp: 'v=0' });
    return openRoom(from.name, to.name, callType, offer, '', true, false).roomId;
  });
  app.control('bvcall.rooms', () => [...s().rooms.values()]);
  // How long rooms opened from now on ring: {ms} (60000 at start).
  app.control('bvcall.setRingTime', ({ ms }) => {
    if (!Number.isInteger(ms) || ms <= 0) throw new Error('ms must be a positive whole number');
    config.ringMs = ms;
    return true;
  });
  // The TURN server of the TURN and incoming-call replies: {host, port, user, password}; without
  // a host the lists are empty again.
  app.control('bvcall.setTurn', ({ host, port, user, password } = {}) => {
    config.turn = host ? { host: String(host), port: Number(port), user: String(user ?? ''), password: String(password ?? '') } : null;
    return true;
  });
  // Ends a room on the service's side, as a hang-up ("hangup"), a ring-out ("timeout") or its
  // removal ("closed"): {roomId, reason}.
  app.control('bvcall.end', ({ roomId, reason }) => {
    const room = s().rooms.get(String(roomId));
    if (!room) throw new Error('no such room');
    return endRoom(room, ['hangup', 'timeout', 'closed'].includes(reason) ? reason : 'hangup');
  });

  app.route('POST', '/signaling/v4/invite-call', (req) => {
    const { account, refused } = party(req);
    if (refused) return refused;
    const body = bodyOf(req);
    const bad = (!isText(body.SDP) || !body.SDP ? 'SDP' : null) ?? (!isText(body.callee) || !body.callee ? 'callee' : null) ??
      (!isText(body.uuid) ? 'uuid' : null) ?? (!['audio', 'video'].includes(body.callType) ? 'callType' : null) ??
      (!isFlag(body.hasAgora) ? 'hasAgora' : null) ?? (!isFlag(body.hasLiveKit) ? 'hasLiveKit' : null);
    if (bad) return malformed(bad);
    const callee = app.account(body.callee);
    if (!callee) return answer(NO_SUCH_ACCOUNT, 'no such callee');
    if (callee.name === account.name) return answer(NO_PERMISSION, 'cannot call yourself');
    if (busy(callee.name) || busy(account.name)) return answer(BUSY, 'busy');
    const room = openRoom(account.name, callee.name, body.callType, body.SDP, body.uuid, body.hasAgora, body.hasLiveKit);
    return ok({ roomId: room.roomId, agoraInfo: agoraOf(room), serverStartTime: room.callerStartTime });
  });

  app.route('POST', '/signaling/v4/incoming-call', (req) => {
    const { account, refused } = party(req);
    if (refused) return refused;
    const room = [...s().rooms.values()].find((r) => r.state === 'ringing' && r.callee === account.name);
    if (!room) return answer(NO_INCOMING_CALL, 'no incoming call');
    return ok({ roomInfo: roomInfo(room), callerSDP: room.callerSDP, turnServerList: turnList(), agoraInfo: agoraOf(room) });
  });

  app.route('GET', '/signaling/v4/turn-server-list', (req) => {
    const { refused } = party(req);
    if (refused) return refused;
    return ok({ turnServerList: turnList() });
  });

  app.route('POST', '/signaling/v4/accept', (req) => {
    const { account, refused } = party(req);
    if (refused) return refused;
    const body = bodyOf(req);
    const bad = (!isText(body.SDP) || !body.SDP ? 'SDP' : null) ?? (!isText(body.deviceUuid) ? 'deviceUuid' : null) ??
      (!isFlag(body.hasAgora) ? 'hasAgora' : null) ?? (!isFlag(body.hasLiveKit) ? 'hasLiveKit' : null);
    if (bad) return malformed(bad);
    const { room, refused: notHers } = roomOf(body, account, 1);
    if (notHers) return notHers;
    if (room.state === 'ended') return over(room);
    if (room.state === 'ringing') {
      room.state = 'accepted';
      room.calleeSDP = body.SDP;
      room.calleeUuid = body.deviceUuid;
      room.calleeAcceptedTime = Date.now();
      room.calleeHasAgora = body.hasAgora;
      room.calleeHasLiveKit = body.hasLiveKit;
      clearTimeout(ringTimers.get(room.roomId));
      ringTimers.delete(room.roomId);
    }
    return ok();
  });

  app.route('POST', '/signaling/v4/candidate', (req) => {
    const { account, refused } = party(req);
    if (refused) return refused;
    const body = bodyOf(req);
    if (!Array.isArray(body.candidateData) || !body.candidateData.every(isText)) return malformed('candidateData');
    if (!isText(body.deviceUuid)) return malformed('deviceUuid');
    const { room, refused: notTheirs } = roomOf(body, account, body.character);
    if (notTheirs) return notTheirs;
    if (room.state === 'ended') return over(room);
    for (const data of body.candidateData) room.candidates.push({ id: room.nextCandidateId++, character: body.character, data });
    return ok();
  });

  app.route('POST', '/signaling/v4/connection', (req) => {
    const { account, refused } = party(req);
    if (refused) return refused;
    const body = bodyOf(req);
    const bad = (!isFlag(body.isCallerNeedSDP) ? 'isCallerNeedSDP' : null) ?? (!isWhole(body.candidateId) ? 'candidateId' : null) ??
      (!isText(body.deviceUuid) ? 'deviceUuid' : null);
    if (bad) return malformed(bad);
    const { room, refused: notTheirs } = roomOf(body, account, body.character);
    if (notTheirs) return notTheirs;
    if (room.state === 'ended') return over(room);
    const other = body.character === 0 ? 1 : 0;
    const candidates = room.candidates.filter((c) => c.character === other && c.id > body.candidateId)
      .map((c) => ({ candidateData: c.data, candidateId: c.id }));
    const calleeSDP = body.character === 0 && body.isCallerNeedSDP ? room.calleeSDP : '';
    return ok({ roomInfo: roomInfo(room), calleeSDP, candidates });
  });

  app.route('POST', '/signaling/v4/hangup', (req) => {
    const { account, refused } = party(req);
    if (refused) return refused;
    const body = bodyOf(req);
    const room = isText(body.roomId) ? s().rooms.get(body.roomId) : null;
    if (!room || sideOf(room, body.character) !== account.name) return answer(NO_SUCH_CALL, 'no such call of this party');
    room.hangups.push({ by: account.name, character: body.character });
    endRoom(room, 'hangup');
    return ok();
  });

  app.route('PUT', '/signaling/v4/callType', (req) => {
    const { account, refused } = party(req);
    if (refused) return refused;
    const body = bodyOf(req);
    const { room, refused: notTheirs } = roomOf(body, account, body.character);
    if (notTheirs) return notTheirs;
    if (room.state === 'ended') return over(room);
    room.callType = 'video';
    room.callTypeChanges.push({ by: account.name, character: body.character });
    return ok();
  });

  app.route('POST', '/signaling/v4/connection/peer', (req) => {
    const { account, refused } = party(req);
    if (refused) return refused;
    const body = bodyOf(req);
    if (!isWhole(body.time) || body.time < 0) return malformed('time');
    const { room, refused: notTheirs } = roomOf(body, account);
    if (notTheirs) return notTheirs;
    room.startTimes.push({ by: account.name, time: body.time });
    return ok();
  });
}
