// Call settings taken from the environment at start, for an emulator that runs without a command
// channel (scripts/emulator.sh, which run.sh starts): DNMR_EMULATOR_CALL_RING_MS, how long
// newer-generation call rooms ring (the service's 60 s otherwise).
export function register(app) {
  const ring = process.env.DNMR_EMULATOR_CALL_RING_MS;
  if (!ring) return;
  const ms = Number(ring);
  if (Number.isInteger(ms) && ms > 0) app.command('bvcall.setRingTime', { ms });
  else app.log(`DNMR_EMULATOR_CALL_RING_MS is not a positive whole number: ${ring}`);
}
