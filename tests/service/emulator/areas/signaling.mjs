// One-to-one call signalling of the older call engine and the call-quality records. Every call
// carries the bearer login token of the account it names; invitations and queries also name the
// account's device ("uuid", its login UUID) when the account has one. An invitation opens a call
// room that rings on the callee's devices until it is fetched by the incoming-call query and
// ends when either party hangs up.
import { randomUUID } from 'node:crypto';

const OK = 1;
const NO_SUCH_ACCOUNT = 3;
const NO_SUCH_CALL = 4;
const NO_INCOMING_CALL = 5;
const BUSY = 6;
const NO_PERMISSION = 31;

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
      calls: new Map(), // roomId -> {roomId, caller, callee, callType, callerUuid, state, fetched, hangups}
      records: [], // quality records as received, with the account that sent them
    };
  }
  return app.state.signaling;
}

const lower = (name) => String(name ?? '').toLowerCase();
const isText = (v) => typeof v === 'string';
const bodyOf = (req) => (req.json && typeof req.json === 'object' && !Array.isArray(req.json) ? req.json : {});
const status = (code, message) => ({ status: 200, json: { status: code, message } });

function ofType(value, type) {
  if (type === 'string') return typeof value === 'string';
  if (type === 'integer') return typeof value === 'number' && Number.isInteger(value);
  return typeof value === 'number' && Number.isFinite(value);
}

export function register(app) {
  const s = () => areaState(app);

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

  const ringing = (name) => [...s().calls.values()].find((c) => c.state === 'ringing' && (c.callee === name || c.caller === name));

  // --- Test commands ---
  app.control('signaling.calls', () => [...s().calls.values()]);
  app.control('signaling.records', () => s().records);
  // A call to `callee` from `caller`, ringing: {caller, callee, callType?}; answers the room id.
  app.control('signaling.ring', ({ caller: from, callee, callType }) => {
    const roomId = randomUUID();
    s().calls.set(roomId, {
      roomId, caller: lower(from), callee: lower(callee), callType: callType ?? 'audio', callerUuid: '',
      state: 'ringing', fetched: false, hangups: [],
    });
    return roomId;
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
    if (!callee) return status(NO_SUCH_ACCOUNT, 'no such callee');
    if (callee.name === account.name) return status(NO_PERMISSION, 'cannot call yourself');
    if (ringing(callee.name) || ringing(account.name)) return status(BUSY, 'busy');
    const roomId = randomUUID();
    s().calls.set(roomId, {
      roomId, caller: account.name, callee: callee.name, callType: body.callType, callerUuid: body.uuid,
      state: 'ringing', fetched: false, hangups: [],
    });
    return app.ok({ status: OK, roomId, callee: callee.name, callType: body.callType });
  });

  app.route('PUT', '/signaling/Call/V3/incomingCallQuery/:user', (req) => {
    const body = bodyOf(req);
    const { account, refused } = caller(req, req.params.user, body.uuid);
    if (refused) return refused;
    const bad = badSignalFields(body);
    if (bad) return app.fail(400, { status: 0, message: `missing or malformed: ${bad}` });
    const call = [...s().calls.values()].find((c) => c.state === 'ringing' && c.callee === account.name);
    if (!call) return status(NO_INCOMING_CALL, 'no incoming call');
    call.fetched = true;
    return app.ok({ status: OK, roomId: call.roomId, caller: call.caller, callType: call.callType });
  });

  app.route('DELETE', '/signaling/hangup', (req) => {
    const account = app.auth.token(req);
    const { roomId, userId, character } = req.query;
    if (!isText(roomId) || !roomId || !isText(userId) || !['0', '1'].includes(character)) {
      return app.fail(400, { status: 0, message: 'roomId, userId and character are required' });
    }
    const call = s().calls.get(roomId);
    // Only a party of the call hangs it up; the user id names its caller.
    if (!call || (call.caller !== account.name && call.callee !== account.name)) return status(NO_SUCH_CALL, 'no such call');
    if (lower(userId) !== call.caller) return status(NO_SUCH_CALL, 'not the caller of this call');
    call.state = 'ended';
    call.hangups.push({ by: account.name, character: Number(character) });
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
