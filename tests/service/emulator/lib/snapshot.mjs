// The emulator's state kept in a file between runs (--state <file>): everything the areas hold in
// app.state, written as JSON with Maps, Sets and byte buffers tagged so that they come back as
// such. Writes go to a temporary file that replaces the old one, so a crash mid-write leaves the
// previous snapshot whole.
import { existsSync, readFileSync, renameSync, writeFileSync } from 'node:fs';

const TAG = '$snapshot';

function encode(value) {
  if (value instanceof Map) return { [TAG]: 'map', entries: [...value].map(([k, v]) => [encode(k), encode(v)]) };
  if (value instanceof Set) return { [TAG]: 'set', values: [...value].map(encode) };
  if (Buffer.isBuffer(value) || value instanceof Uint8Array) {
    return { [TAG]: 'bytes', base64: Buffer.from(value).toString('base64') };
  }
  if (value instanceof Date) return { [TAG]: 'date', time: value.getTime() };
  if (Array.isArray(value)) return value.map(encode);
  if (value && typeof value === 'object') {
    const out = {};
    for (const [k, v] of Object.entries(value)) {
      // Functions and timers belong to the run, not to the state.
      if (typeof v === 'function' || (v && typeof v === 'object' && v.constructor?.name === 'Timeout')) continue;
      out[k] = encode(v);
    }
    return out;
  }
  return value;
}

function decode(value) {
  if (Array.isArray(value)) return value.map(decode);
  if (value && typeof value === 'object') {
    switch (value[TAG]) {
      case 'map': return new Map(value.entries.map(([k, v]) => [decode(k), decode(v)]));
      case 'set': return new Set(value.values.map(decode));
      case 'bytes': return Buffer.from(value.base64, 'base64');
      case 'date': return new Date(value.time);
      default: {
        const out = {};
        for (const [k, v] of Object.entries(value)) out[k] = decode(v);
        return out;
      }
    }
  }
  return value;
}

// Reads a snapshot into the state: an area's object made at registration is filled in place,
// since its module may hold on to it. False when there is no snapshot yet.
export function loadSnapshot(file, state) {
  if (!existsSync(file)) return false;
  const saved = decode(JSON.parse(readFileSync(file, 'utf8')));
  for (const [key, value] of Object.entries(saved)) {
    const current = state[key];
    const plain = (v) => v && typeof v === 'object' && !Array.isArray(v) && !(v instanceof Map) && !(v instanceof Set);
    if (plain(current) && plain(value)) Object.assign(current, value);
    else state[key] = value;
  }
  return true;
}

export function writeSnapshot(file, state) {
  const temporary = `${file}.tmp-${process.pid}`;
  writeFileSync(temporary, JSON.stringify(encode(state)), { mode: 0o600 });
  renameSync(temporary, file);
}

// Writes the state soon after changes, at most once per interval, and at once on flush().
export function makeSnapshotWriter(file, state, log, intervalMs = 300) {
  let timer = null;
  const flush = () => {
    if (timer) { clearTimeout(timer); timer = null; }
    try {
      writeSnapshot(file, state);
    } catch (e) {
      log('state not saved', e);
    }
  };
  const changed = () => {
    if (!timer) timer = setTimeout(flush, intervalMs);
  };
  return { changed, flush };
}
