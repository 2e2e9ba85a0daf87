// The call histories the service posts after a newer-generation call: when a room ends, both
// parties' message boxes get one plain envelope of type 35 in their one-to-one chat, sent as the
// caller ("user_id" and the service's sender the caller, "receiver" the callee), whose payload
// tells how the call went: {roomId, callTime (the room's start, ms), isCalleeAcceptCall, duration
// (ms from the answer to the end, 0 unanswered), hangup (who hung up, "" when it rang out or the
// service ended it)}. A room the service removed ("closed") has no history.
const CALL_HISTORY = 35;
const PLAIN = 1;

export function register(app) {
  const posted = [];

  function historyOf(room, endedAt) {
    const accepted = room.calleeAcceptedTime > 0;
    const last = room.endReason === 'hangup' ? room.hangups.at(-1) : undefined;
    return {
      roomId: room.roomId,
      callTime: room.callerStartTime,
      isCalleeAcceptCall: accepted,
      duration: accepted ? Math.max(0, endedAt - room.calleeAcceptedTime) : 0,
      hangup: last?.by ?? '',
    };
  }

  // Called by the call area once a room has ended.
  app.callHistory = {
    roomEnded(room) {
      if (room.endReason === 'closed' || !app.account(room.caller) || !app.account(room.callee)) return;
      const history = historyOf(room, Date.now());
      const envelope = {
        type: CALL_HISTORY, user_id: room.caller, receiver: room.callee, uuid: '', from: 0,
        time: room.callerStartTime, send_time: room.callerStartTime,
        hash_type: PLAIN, hash_id: 0, hash_content_key: `${history.roomId}-${history.callTime}`,
        hash_content: JSON.stringify(history),
      };
      const payload = JSON.stringify(envelope);
      // One message in both boxes: the same global id on either side.
      let global_id;
      for (const party of [room.caller, room.callee]) {
        const message = { account: party, topic: `user/${party}/MessageBox`, type: CALL_HISTORY, sender: room.caller, payload };
        const entry = app.command('message.deliver', global_id === undefined ? message : { ...message, global_id });
        global_id = entry.global_id;
      }
      posted.push({ ...history, global_id });
    },
  };

  // --- Test commands ---
  // The histories posted so far, each with its global id.
  app.control('callhistory.posted', () => posted);
}
