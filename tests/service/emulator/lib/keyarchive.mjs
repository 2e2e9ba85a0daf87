// The key archive a phone deposits for the two-factor sign-in, built as the mobile client builds
// it: the export document (scrambled RSA private key, post-quantum private keys) as Base64 in the
// entry "sync" of a zip protected with traditional PKWARE encryption, under the password the
// client derives from the 6-digit code. The scramble table and the pass phrases of that password
// come from the shipped deployment settings, as the client's do.
import { createCipheriv, createHash, randomBytes, randomInt } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { deflateRawSync } from 'node:zlib';

const deploymentFile = new URL('../../../../config/deployment.json', import.meta.url);

export function shippedDeployment() {
  return JSON.parse(readFileSync(deploymentFile, 'utf8'));
}

// --- Archive password ---

// Base64 of AES-256-CBC (key SHA-256 of the key phrase, IV MD5 of the IV phrase) of the hex
// SHA-256 of the code.
export function archivePassword(code, deployment) {
  const keyPhrase = deployment.authStringKeyPassPhrase;
  const ivPhrase = deployment.authStringIvPassPhrase;
  if (typeof keyPhrase !== 'string' || !keyPhrase || typeof ivPhrase !== 'string' || !ivPhrase) {
    throw new Error('auth-string pass phrases missing from the deployment settings');
  }
  const key = createHash('sha256').update(keyPhrase, 'utf8').digest();
  const iv = createHash('md5').update(ivPhrase, 'utf8').digest();
  const digest = createHash('sha256').update(String(code), 'utf8').digest('hex');
  const cipher = createCipheriv('aes-256-cbc', key, iv);
  return Buffer.concat([cipher.update(digest, 'utf8'), cipher.final()]).toString('base64');
}

// --- Private-key scramble ---

const BLOCK = 64;
const BLOCKS = 32;
const SCRAMBLED_LENGTH = BLOCK * BLOCKS;
// No upper-case letter of the key's "MIIE" start, so the unscramble finds the key after the padding.
const PADDING = 'abcdefghijklmnopqrstuvwxyzABCDFGHJKLNOPQRSTUVWXYZ0123456789';

function blockTable(deployment) {
  const t = deployment.keySyncBlockTable;
  const isIndex = (i) => Number.isInteger(i) && i >= 0 && i < BLOCKS;
  const good = t && Array.isArray(t.pairs) && t.pairs.length === 4 &&
    t.pairs.every((p) => Array.isArray(p) && p.length === 2 && p.every(isIndex)) &&
    isIndex(t.reversed) && Array.isArray(t.order) && t.order.length === BLOCKS &&
    t.order.every(isIndex) && new Set(t.order).size === BLOCKS;
  if (!good) throw new Error('key sync block table missing from the deployment settings');
  return t;
}

// The bare Base64 private key, padded at the front to 2048 characters, cut into 64-character
// blocks, four pairs swapped, one block reversed and the blocks put in the table's order.
export function scrambleRsaPrivateKey(priKey, deployment) {
  const table = blockTable(deployment);
  if (priKey.length > SCRAMBLED_LENGTH) throw new Error('private key text too long to scramble');
  let padding = '';
  while (padding.length < SCRAMBLED_LENGTH - priKey.length) padding += PADDING[randomInt(PADDING.length)];
  const text = padding + priKey;
  const blocks = [];
  for (let i = 0; i < BLOCKS; i++) blocks.push(text.slice(i * BLOCK, (i + 1) * BLOCK));
  for (const [a, b] of table.pairs) [blocks[a], blocks[b]] = [blocks[b], blocks[a]];
  blocks[table.reversed] = [...blocks[table.reversed]].reverse().join('');
  return table.order.map((b) => blocks[b]).join('');
}

// --- Zip with traditional PKWARE encryption ---

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

const crcByte = (crc, byte) => (CRC_TABLE[(crc ^ byte) & 0xff] ^ (crc >>> 8)) >>> 0;

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const b of bytes) crc = crcByte(crc, b);
  return (crc ^ 0xffffffff) >>> 0;
}

class PkwareCipher {
  constructor(password) {
    this.k0 = 0x12345678;
    this.k1 = 0x23456789;
    this.k2 = 0x34567890;
    for (const b of password) this.update(b);
  }

  update(plain) {
    this.k0 = crcByte(this.k0, plain);
    this.k1 = (Math.imul((this.k1 + (this.k0 & 0xff)) >>> 0, 134775813) + 1) >>> 0;
    this.k2 = crcByte(this.k2, this.k1 >>> 24);
  }

  encrypt(bytes) {
    const out = Buffer.alloc(bytes.length);
    for (let i = 0; i < bytes.length; i++) {
      const t = (this.k2 | 2) & 0xffff;
      out[i] = bytes[i] ^ ((Math.imul(t, t ^ 1) >>> 8) & 0xff);
      this.update(bytes[i]);
    }
    return out;
  }
}

// A zip holding one deflated entry, encrypted under the password's UTF-8 bytes.
export function encryptedZip(name, content, password) {
  const nameBytes = Buffer.from(name, 'utf8');
  const data = Buffer.from(content);
  const crc = crc32(data);
  const header = randomBytes(12);
  header[11] = crc >>> 24; // the check byte readers test the password with
  const cipher = new PkwareCipher(Buffer.from(password, 'utf8'));
  const body = Buffer.concat([cipher.encrypt(header), cipher.encrypt(deflateRawSync(data))]);
  const now = new Date();
  const time = (now.getHours() << 11) | (now.getMinutes() << 5) | (now.getSeconds() >> 1);
  const date = ((now.getFullYear() - 1980) << 9) | ((now.getMonth() + 1) << 5) | now.getDate();
  const common = (b, at) => {
    b.writeUInt16LE(20, at); // version needed
    b.writeUInt16LE(0x0001, at + 2); // encrypted
    b.writeUInt16LE(8, at + 4); // deflate
    b.writeUInt16LE(time, at + 6);
    b.writeUInt16LE(date, at + 8);
    b.writeUInt32LE(crc, at + 10);
    b.writeUInt32LE(body.length, at + 14);
    b.writeUInt32LE(data.length, at + 18);
    b.writeUInt16LE(nameBytes.length, at + 22);
    b.writeUInt16LE(0, at + 24); // extra field
  };
  const local = Buffer.alloc(30);
  local.writeUInt32LE(0x04034b50, 0);
  common(local, 4);
  const central = Buffer.alloc(46);
  central.writeUInt32LE(0x02014b50, 0);
  central.writeUInt16LE(20, 4); // version made by
  common(central, 6);
  // comment length, disk, attributes and the local header's offset (0) stay zero
  const localSize = local.length + nameBytes.length + body.length;
  const centralSize = central.length + nameBytes.length;
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(1, 8);
  end.writeUInt16LE(1, 10);
  end.writeUInt32LE(centralSize, 12);
  end.writeUInt32LE(localSize, 16);
  return Buffer.concat([local, nameBytes, body, central, nameBytes, end]);
}

// The archive text the key-sync call hands out: Base64 of the zip whose entry "sync" holds the
// Base64 of the document's JSON text.
export function keyArchive(document, password) {
  const entry = Buffer.from(JSON.stringify(document), 'utf8').toString('base64');
  return encryptedZip('sync', entry, password).toString('base64');
}
