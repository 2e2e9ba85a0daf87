// Group keys travel wrapped with the service's group public key (RSA, PKCS #1 v1.5 type 2). Node
// no longer removes that padding itself, so the block is decrypted raw and unpadded here.
import { constants, privateDecrypt } from 'node:crypto';

// The wrapped key as text; null when it is not Base64 of one 2048-bit block or does not unwrap.
export function unwrapGroupKey(privateKey, base64) {
  if (!privateKey || typeof base64 !== 'string' || !/^[A-Za-z0-9+/]+={0,2}$/.test(base64)) return null;
  const cipher = Buffer.from(base64, 'base64');
  if (cipher.length !== 256) return null;
  let block;
  try {
    block = privateDecrypt({ key: privateKey, padding: constants.RSA_NO_PADDING }, cipher);
  } catch {
    return null;
  }
  if (block[0] !== 0 || block[1] !== 2) return null;
  const end = block.indexOf(0, 2);
  if (end < 10) return null; // at least eight padding bytes
  return block.subarray(end + 1).toString('utf8');
}
