// The emulator's state kept in a file between runs (--state <file>): everything the areas hold in
// app.state, written as JSON with Maps, Sets and byte buffers tagged so that they come back as
// such. Writes go to a temporary file that replaces the old one, so a crash mid-write leaves the
// previous snapshot whole.
//
// Large byte buffers (uploaded files) live as files of their own in "<file>.files/", named by
// the SHA-256 of their bytes: each is written once, so a write of the state does not rewrite
// them, and the JSON stays small. Files the state no longer names are removed after a write.
// A state file that holds such buffers inline (written by earlier runs) still loads.
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const TAG = '$snapshot';
// Buffers up to this size stay in the JSON (keys, secrets, small pictures).
const kInlineBytes = 16 * 1024;
const kFileName = /^[0-9a-f]{64}$/;
const kLeftTemporary = /^[0-9a-f]{64}\.tmp-[0-9]+$/;

export const filesFolderOf = (file) => `${file}.files`;

// Names of the buffers hashed before: stored bytes are not changed in place, so a buffer is hashed
// once however often the state is written.
const namesOf = new WeakMap();

function fileNameOf(bytes) {
  let name = namesOf.get(bytes);
  if (!name) {
    name = createHash('sha256').update(bytes).digest('hex');
    namesOf.set(bytes, name);
  }
  return name;
}

// `files` collects the large buffers met: name -> bytes.
function encode(value, files) {
  if (value instanceof Map) return { [TAG]: 'map', entries: [...value].map(([k, v]) => [encode(k, files), encode(v, files)]) };
  if (value instanceof Set) return { [TAG]: 'set', values: [...value].map((v) => encode(v, files)) };
  if (Buffer.isBuffer(value) || value instanceof Uint8Array) {
    if (value.length > kInlineBytes) {
      const name = fileNameOf(value);
      files.set(name, value);
      return { [TAG]: 'file', name };
    }
    return { [TAG]: 'bytes', base64: Buffer.from(value).toString('base64') };
  }
  if (value instanceof Date) return { [TAG]: 'date', time: value.getTime() };
  if (Array.isArray(value)) return value.map((v) => encode(v, files));
  if (value && typeof value === 'object') {
    const out = {};
    for (const [k, v] of Object.entries(value)) {
      // Functions and timers belong to the run, not to the state.
      if (typeof v === 'function' || (v && typeof v === 'object' && v.constructor?.name === 'Timeout')) continue;
      out[k] = encode(v, files);
    }
    return out;
  }
  return value;
}

function decode(value, folder) {
  if (Array.isArray(value)) return value.map((v) => decode(v, folder));
  if (value && typeof value === 'object') {
    switch (value[TAG]) {
      case 'map': return new Map(value.entries.map(([k, v]) => [decode(k, folder), decode(v, folder)]));
      case 'set': return new Set(value.values.map((v) => decode(v, folder)));
      case 'bytes': return Buffer.from(value.base64, 'base64');
      case 'file': {
        // The name is the emulator's own, but the state file is read from disk: only a hash names a file.
        if (typeof value.name !== 'string' || !kFileName.test(value.name)) throw new Error('state names a malformed file');
        const bytes = readFileSync(join(folder, value.name));
        namesOf.set(bytes, value.name);
        return bytes;
      }
      case 'date': return new Date(value.time);
      default: {
        const out = {};
        for (const [k, v] of Object.entries(value)) out[k] = decode(v, folder);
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
  const saved = decode(JSON.parse(readFileSync(file, 'utf8')), filesFolderOf(file));
  for (const [key, value] of Object.entries(saved)) {
    const current = state[key];
    const plain = (v) => v && typeof v === 'object' && !Array.isArray(v) && !(v instanceof Map) && !(v instanceof Set);
    if (plain(current) && plain(value)) Object.assign(current, value);
    else state[key] = value;
  }
  return true;
}

export function writeSnapshot(file, state) {
  const folder = filesFolderOf(file);
  const files = new Map();
  const json = JSON.stringify(encode(state, files));
  if (files.size > 0) mkdirSync(folder, { recursive: true, mode: 0o700 });
  // The files first, each under its name only once whole: the state never names a partial one.
  for (const [name, bytes] of files) {
    const target = join(folder, name);
    if (existsSync(target)) continue;
    const temporary = `${target}.tmp-${process.pid}`;
    writeFileSync(temporary, bytes, { mode: 0o600 });
    renameSync(temporary, target);
  }
  const temporary = `${file}.tmp-${process.pid}`;
  writeFileSync(temporary, json, { mode: 0o600 });
  renameSync(temporary, file);
  if (!existsSync(folder)) return;
  // Writes are synchronous, so a temporary one still there was left by a run that stopped mid-write.
  for (const name of readdirSync(folder)) {
    if ((kFileName.test(name) && !files.has(name)) || kLeftTemporary.test(name)) rmSync(join(folder, name), { force: true });
  }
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
