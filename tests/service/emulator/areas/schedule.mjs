// Scheduled messages: an account hands the service an envelope with a trigger time and, for a
// repetition, an end date and a weekday or day of the month; the service publishes the envelope
// at each due time exactly as if the account had sent it then (the message area's publish: a new
// global id, the receivers' boxes and open sockets) and marks the task with that global id.
// Listed by month (the days holding a sending), by day and by conversation. Every call carries
// the bearer login token of the account its path names.
//
// Times are the schedule clock's: the real clock plus a shift that tests move forward
// ("schedule.advance"), so that a daily repetition can be seen without waiting a day.
import { randomUUID } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { publish } from './message.mjs';

const HOUR_MS = 60 * 60 * 1000;
const DAY_MS = 24 * HOUR_MS;
const WEEKDAYS = ['sun', 'mon', 'tue', 'wed', 'thu', 'fri', 'sat'];
const TICK_MS = 200;

function areaState(app) {
  if (!app.state.schedule) {
    app.state.schedule = {
      tasks: new Map(), // id -> task (below)
      posted: [], // every create and update body as received, with its task id
      clockShiftMs: 0,
      lastCreate: 0, // creation times are unique: they are the conversation list's cursor
    };
  }
  return app.state.schedule;
}

function bodyOf(req) {
  return req.json && typeof req.json === 'object' && !Array.isArray(req.json) ? req.json : {};
}

// The local day (by a whole-hour offset) that holds a moment, as the milliseconds of its start.
function dayOf(ms, offsetHours) {
  const shift = offsetHours * HOUR_MS;
  return Math.floor((ms + shift) / DAY_MS) * DAY_MS - shift;
}

function monthOf(ms, offsetHours) {
  const d = new Date(ms + offsetHours * HOUR_MS);
  return d.getUTCFullYear() * 12 + d.getUTCMonth();
}

// The repetition rule of a create or update body; a text saying what is wrong, else the rule.
function ruleOf(b) {
  const isInt = (v) => Number.isInteger(v);
  const m = b.message;
  if (!m || typeof m !== 'object' || typeof m.topic !== 'string' || typeof m.payload !== 'string' || !isInt(m.type)) {
    return 'message {topic, payload, type} is required';
  }
  if (!isInt(b.startDate) || !isInt(b.endDate) || b.endDate <= b.startDate) return 'startDate and a later endDate are required';
  if (!isInt(b.hour) || b.hour < 0 || b.hour > 23 || !isInt(b.minutes) || b.minutes < 0 || b.minutes > 59) return 'hour and minutes are required';
  if (!isInt(b.offset) || b.offset < -12 || b.offset > 14) return 'offset is required';
  if (b.dayOfWeek !== undefined && !WEEKDAYS.includes(b.dayOfWeek)) return 'dayOfWeek must be sun to sat';
  if (b.dayOfWeek !== undefined && b.date !== undefined) return 'dayOfWeek and date exclude each other';
  if (b.fileKeys !== undefined && (typeof b.fileKeys !== 'object' || b.fileKeys === null || Array.isArray(b.fileKeys))) return 'fileKeys must be an object';
  // A one-off message names its day and month as numbers and lives a day.
  if (b.month !== undefined) {
    if (!isInt(b.month) || !isInt(b.date)) return 'a one-off message needs date and month as integers';
    return { repeat: 'once', month: b.month, date: b.date, dayOfWeek: '*' };
  }
  if (b.dayOfWeek !== undefined) return { repeat: 'weekly', month: '*', date: '*', dayOfWeek: b.dayOfWeek };
  if (b.date !== undefined) {
    if (typeof b.date !== 'string' || !/^[0-9]{1,2}$/.test(b.date) || Number(b.date) < 1 || Number(b.date) > 31) {
      return 'a monthly date is the day of the month as text';
    }
    return { repeat: 'monthly', month: '*', date: b.date, dayOfWeek: '*' };
  }
  return { repeat: 'daily', month: '*', date: '*', dayOfWeek: '*' };
}

// The sending after `ms` (or the first one when `ms` is undefined); undefined when none is left.
function nextTime(task, ms) {
  if (ms === undefined) return task.startDate;
  let next;
  switch (task.rule.repeat) {
    case 'daily': next = ms + DAY_MS; break;
    case 'weekly': next = ms + 7 * DAY_MS; break;
    case 'monthly': {
      // The same local day and time of a later month that has that day.
      const shift = task.offset * HOUR_MS;
      const first = new Date(task.startDate + shift);
      const at = new Date(ms + shift);
      for (let step = 1; step <= 12 && next === undefined; step++) {
        const candidate = Date.UTC(at.getUTCFullYear(), at.getUTCMonth() + step, first.getUTCDate(),
          first.getUTCHours(), first.getUTCMinutes(), first.getUTCSeconds(), first.getUTCMilliseconds());
        if (new Date(candidate).getUTCDate() === first.getUTCDate()) next = candidate - shift;
      }
      break;
    }
    default: return undefined; // once
  }
  return next !== undefined && next <= task.endDate ? next : undefined;
}

// Every sending of a task, up to a limit (for the lists and the month overview).
function sendings(task, limit = 400) {
  const out = [];
  for (let t = nextTime(task); t !== undefined && out.length < limit; t = nextTime(task, t)) out.push(t);
  return out;
}

// A task as the lists show it.
function entryOf(task) {
  const entry = {
    id: task.id,
    message: { topic: task.message.topic, payload: task.message.payload, type: task.message.type },
    createTime: task.createTime,
    isRepeat: task.rule.repeat === 'once' ? 0 : 1,
    firstTime: task.startDate,
    endDate: task.endDate,
    month: task.rule.month,
    date: task.rule.date,
    dayOfWeek: task.rule.dayOfWeek,
  };
  if (task.fileKeys) entry.fileKeys = task.fileKeys;
  if (task.globalId !== undefined) entry.globalId = task.globalId;
  return entry;
}

export function register(app) {
  const s = () => areaState(app);
  const now = () => Date.now() + s().clockShiftMs;

  const byName = (req) => {
    const account = app.auth.token(req);
    if (account.name !== String(req.params.account).toLowerCase()) {
      return { refused: app.fail(401, { status: 0, message: 'token does not belong to this account' }) };
    }
    return { account };
  };
  const timeQuery = (req) => {
    const time = Number(req.query.time);
    const offset = req.query.offset === undefined ? 0 : Number(req.query.offset);
    if (req.query.time === undefined || !Number.isFinite(time) || !Number.isInteger(offset)) {
      return { refused: app.fail(400, { status: 0, message: 'time and a whole-hour offset are required' }) };
    }
    return { time, offset };
  };
  const tasksOf = (account) => [...s().tasks.values()].filter((t) => t.account === account.name)
    .sort((a, b) => a.createTime - b.createTime);
  const ownTask = (account, id) => {
    const task = id !== undefined ? s().tasks.get(String(id)) : undefined;
    return task && task.account === account.name ? task : undefined;
  };

  // Publishes every sending that has fallen due, oldest first; answers how many went out.
  const runDue = () => {
    let count = 0;
    for (;;) {
      const due = [...s().tasks.values()].filter((t) => t.nextAt !== undefined && t.nextAt <= now())
        .sort((a, b) => a.nextAt - b.nextAt)[0];
      if (!due) return count;
      const { global_id } = publish(app, due.account, due.message);
      due.globalId = global_id;
      due.sent.push({ at: due.nextAt, global_id });
      due.nextAt = nextTime(due, due.nextAt);
      count += 1;
    }
  };
  // An emulator started by the scripts reads no commands: for tests of clients run that way, the
  // file DNMR_EMULATOR_SCHEDULE_SHIFT_FILE names holds the clock's whole shift in milliseconds,
  // read at each tick; only a larger one is taken, as "schedule.advance" only moves forward.
  const shiftFile = process.env.DNMR_EMULATOR_SCHEDULE_SHIFT_FILE;
  const readShift = () => {
    if (!shiftFile) return;
    let shift;
    try {
      shift = Number(readFileSync(shiftFile, 'utf8').trim());
    } catch {
      return;
    }
    if (Number.isFinite(shift) && shift > s().clockShiftMs) s().clockShiftMs = shift;
  };
  setInterval(() => { readShift(); runDue(); }, TICK_MS).unref?.();

  const fill = (task, b, rule) => Object.assign(task, {
    message: { topic: b.message.topic, payload: b.message.payload, type: b.message.type },
    startDate: b.startDate, endDate: b.endDate, hour: b.hour, minutes: b.minutes, offset: b.offset,
    fileKeys: b.fileKeys, rule,
    nextAt: b.startDate, sent: [], globalId: undefined,
  });

  app.route('POST', '/message/schedule/:account', (req) => {
    const { account, refused } = byName(req);
    if (refused) return refused;
    const b = bodyOf(req);
    const rule = ruleOf(b);
    if (typeof rule === 'string') return app.fail(400, { status: 0, message: rule });
    const task = fill({ id: randomUUID(), account: account.name, createTime: (s().lastCreate = Math.max(now(), s().lastCreate + 1)) }, b, rule);
    s().tasks.set(task.id, task);
    s().posted.push({ id: task.id, account: account.name, userId: account.userId, ...b });
    runDue();
    return app.ok({ status: 1, data: { id: task.id } });
  });

  app.route('PUT', '/message/schedule/:account', (req) => {
    const { account, refused } = byName(req);
    if (refused) return refused;
    const task = ownTask(account, req.query.id);
    if (!task) return app.fail(404, { status: 0, message: 'no such schedule' });
    const b = bodyOf(req);
    const rule = ruleOf(b);
    if (typeof rule === 'string') return app.fail(400, { status: 0, message: rule });
    fill(task, b, rule);
    s().posted.push({ id: task.id, account: account.name, userId: account.userId, ...b });
    runDue();
    return app.ok({ status: 1, data: { id: task.id } });
  });

  app.route('DELETE', '/message/schedule/:account', (req) => {
    const { account, refused } = byName(req);
    if (refused) return refused;
    const task = ownTask(account, req.query.id);
    if (!task) return app.fail(404, { status: 0, message: 'no such schedule' });
    s().tasks.delete(task.id);
    return app.ok({ status: 1 });
  });

  // The starts of the days of the queried month that hold a sending.
  app.route('GET', '/message/schedule/:account/overview', (req) => {
    const { account, refused } = byName(req);
    if (refused) return refused;
    const q = timeQuery(req);
    if (q.refused) return q.refused;
    const month = monthOf(q.time, q.offset);
    const days = new Set();
    for (const task of tasksOf(account)) {
      for (const t of sendings(task)) if (monthOf(t, q.offset) === month) days.add(dayOf(t, q.offset));
    }
    return app.ok({ status: 1, data: [...days].sort((a, b) => a - b) });
  });

  // With a topic: that conversation's tasks, created after the cursor "after" and still to be
  // sent ("-1": those already sent; a repetition with sendings left is in both). Without: the
  // tasks with a sending on the queried day.
  app.route('GET', '/message/schedule/:account', (req) => {
    const { account, refused } = byName(req);
    if (refused) return refused;
    const q = timeQuery(req);
    if (q.refused) return q.refused;
    let list = tasksOf(account);
    if (req.query.topic !== undefined) {
      list = list.filter((t) => t.message.topic === req.query.topic);
      const after = req.query.after === undefined ? undefined : Number(req.query.after);
      if (after === -1) list = list.filter((t) => t.globalId !== undefined);
      else if (Number.isFinite(after)) list = list.filter((t) => t.createTime > after && t.nextAt !== undefined);
    } else {
      const day = dayOf(q.time, q.offset);
      list = list.filter((t) => sendings(t).some((at) => dayOf(at, q.offset) === day));
    }
    return app.ok({ status: 1, data: list.map(entryOf) });
  });

  // --- Test commands ---
  // Moves the schedule clock forward by {ms} and publishes what fell due; answers {now, sent}.
  app.control('schedule.advance', ({ ms }) => {
    const step = Number(ms);
    if (!Number.isFinite(step) || step < 0) throw new Error('ms must be a non-negative number');
    s().clockShiftMs += step;
    return { now: now(), sent: runDue() };
  });
  // Every task as the lists show it, with its account and its sendings so far.
  app.control('schedule.tasks', () => [...s().tasks.values()].map((t) => ({ ...entryOf(t), account: t.account, sent: t.sent })));
  // Every create and update body as it came, with the task id and account (oldest first).
  app.control('sync.scheduled', () => s().posted);
}
