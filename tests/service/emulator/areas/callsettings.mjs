// Call settings taken from the environment at start, for an emulator that runs without a command
// channel (scripts/emulator.sh, which run.sh starts): DNMR_EMULATOR_CALL_RING_MS, how long
// newer-generation call rooms ring (the service's 60 s otherwise), and DNMR_EMULATOR_CALL_TURN,
// "host:port:user:password", the TURN server both call generations name in their ICE lists.
export function register(app) {
  const ring = process.env.DNMR_EMULATOR_CALL_RING_MS;
  if (ring) {
    const ms = Number(ring);
    if (Number.isInteger(ms) && ms > 0) app.command('bvcall.setRingTime', { ms });
    else app.log(`DNMR_EMULATOR_CALL_RING_MS is not a positive whole number: ${ring}`);
  }
  const turn = process.env.DNMR_EMULATOR_CALL_TURN;
  if (turn) {
    const [host, port, user, password] = turn.split(':');
    if (host && Number.isInteger(Number(port))) {
      for (const area of ['bvcall', 'signaling']) app.command(`${area}.setTurn`, { host, port: Number(port), user, password });
    } else {
      app.log('DNMR_EMULATOR_CALL_TURN is not host:port:user:password');
    }
  }
}
