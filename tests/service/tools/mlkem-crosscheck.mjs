// ML-KEM-1024 operations of an independent implementation, for the client's cross-check test.
//
// Reads one operation per line on standard input and writes one answer line per operation, in
// the same order, on standard output; every byte string is lower-case hex:
//   keygen <64-byte seed d||z>          -> keygen <public key> <secret key>
//   encapsulate <public key>            -> encapsulate <ciphertext> <shared secret>
//   decapsulate <ciphertext> <secret>   -> decapsulate <shared secret>
// A malformed line or a refused input ends the run with a message on standard error and exit
// status 1.
import { ml_kem1024 } from '@noble/post-quantum/ml-kem.js';

const fromHex = (text, what) => {
  if (typeof text !== 'string' || text.length % 2 !== 0 || !/^[0-9a-fA-F]*$/.test(text)) {
    throw new Error(`${what} is not hex`);
  }
  return new Uint8Array(Buffer.from(text, 'hex'));
};
const toHex = (bytes) => Buffer.from(bytes).toString('hex');

const operations = {
  keygen([seed]) {
    const { publicKey, secretKey } = ml_kem1024.keygen(fromHex(seed, 'seed'));
    return [publicKey, secretKey];
  },
  encapsulate([publicKey]) {
    const { cipherText, sharedSecret } = ml_kem1024.encapsulate(fromHex(publicKey, 'public key'));
    return [cipherText, sharedSecret];
  },
  decapsulate([cipherText, secretKey]) {
    return [ml_kem1024.decapsulate(fromHex(cipherText, 'ciphertext'), fromHex(secretKey, 'secret key'))];
  },
};

const chunks = [];
for await (const chunk of process.stdin) chunks.push(chunk);
const lines = Buffer.concat(chunks).toString('utf8').split('\n').map((l) => l.trim()).filter((l) => l !== '');

const out = [];
try {
  lines.forEach((line, index) => {
    const [name, ...args] = line.split(/\s+/);
    const run = Object.hasOwn(operations, name) ? operations[name] : undefined;
    if (!run) throw new Error(`line ${index + 1}: unknown operation "${name}"`);
    try {
      out.push([name, ...run(args).map(toHex)].join(' '));
    } catch (e) {
      throw new Error(`line ${index + 1} (${name}): ${e.message}`);
    }
  });
} catch (e) {
  process.stderr.write(`mlkem-crosscheck: ${e.message}\n`);
  process.exit(1);
}
process.stdout.write(out.map((l) => l + '\n').join(''));
