// A certificate authority and a server certificate for the loopback hosts, made with the openssl
// command. Ones already in the folder are used again while they are valid (for another day at
// least) and the server's covers the hosts: a client that trusts the authority of an earlier run
// keeps connecting after a restart. A new server certificate is signed by the kept authority when
// only it is still good.
import { execFileSync } from 'node:child_process';
import { writeFileSync, existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

function openssl(args, cwd) {
  execFileSync('openssl', args, { cwd, stdio: ['ignore', 'pipe', 'pipe'] });
}

function succeeds(args, cwd) {
  try {
    openssl(args, cwd);
    return true;
  } catch {
    return false;
  }
}

const validForADay = (file, dir) => existsSync(join(dir, file)) && succeeds(['x509', '-in', file, '-noout', '-checkend', '86400'], dir);

function coversHosts(dir, names) {
  let text;
  try {
    text = execFileSync('openssl', ['x509', '-in', 'server.pem', '-noout', '-ext', 'subjectAltName'], { cwd: dir, encoding: 'utf8' });
  } catch {
    return false;
  }
  const listed = new Set(text.split(/[,\n]/).map((n) => n.trim().replace(/^IP Address:/, 'IP:')).filter(Boolean));
  return names.every((n) => listed.has(n));
}

function makeAuthority(dir) {
  openssl(['ecparam', '-name', 'prime256v1', '-genkey', '-noout', '-out', 'ca.key'], dir);
  openssl(['req', '-x509', '-new', '-key', 'ca.key', '-sha256', '-days', '825', '-subj', '/CN=Local service emulator CA',
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign',
    '-out', 'ca.pem'], dir);
}

function makeServerCertificate(dir, names) {
  openssl(['ecparam', '-name', 'prime256v1', '-genkey', '-noout', '-out', 'server.key'], dir);
  openssl(['req', '-new', '-key', 'server.key', '-subj', '/CN=localhost', '-out', 'server.csr'], dir);
  writeFileSync(join(dir, 'server.ext'), [
    `subjectAltName=${names.join(',')}`,
    'basicConstraints=CA:FALSE',
    'keyUsage=critical,digitalSignature',
    'extendedKeyUsage=serverAuth',
  ].join('\n') + '\n');
  openssl(['x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial', '-days', '397',
    '-sha256', '-extfile', 'server.ext', '-out', 'server.pem'], dir);
}

export function makeCertificates(dir, hosts) {
  const ca = join(dir, 'ca.pem');
  const key = join(dir, 'server.key');
  const cert = join(dir, 'server.pem');
  const names = hosts.map((h) => (/^[0-9.]+$/.test(h) ? `IP:${h}` : `DNS:${h}`));
  names.push('DNS:localhost');
  const authorityKept = existsSync(join(dir, 'ca.key')) && validForADay('ca.pem', dir);
  if (!authorityKept) makeAuthority(dir);
  const serverKept = authorityKept && existsSync(key) && validForADay('server.pem', dir) && coversHosts(dir, names) &&
    succeeds(['verify', '-CAfile', 'ca.pem', 'server.pem'], dir);
  if (!serverKept) makeServerCertificate(dir, names);
  if (!existsSync(cert)) throw new Error('certificate generation failed');
  return { ca, key: readFileSync(key), cert: readFileSync(cert), kept: authorityKept };
}
