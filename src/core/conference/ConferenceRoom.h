#pragma once
// A group's web conference room: its address on the current conference server, the signed
// token that tells the server who enters, the browser it opens in, and the advance of the
// conference domain list after each opening.
#include <QString>

#include "platform/DispatchQueue.h"

namespace conference {

class ConferenceRoom {
 public:
  // Opens the room named by the group's room id text; nothing for an empty or null name. Returns
  // at once: making the token (keychain reads, perhaps a profile request), starting Chrome and
  // moving the domain list on run in order on the room's own queue; the system's default
  // handler, when Chrome is missing or fails, on the GUI thread.
  static void loadConferenceCallRoom(const QString& roomName);

  // The signed token of the signed-in account; a null text (logged) when it cannot be made.
  // Reads the keychain: never on the GUI thread.
  static QString jwtString();
  // The account's photo address on the file-storage host; a null text without a photo key,
  // after the account's profile has been asked for again.
  static QString avatarURL();
  // "https://" + domain + "/" + room + "?jwt=" + token + "#config.startWithVideoMuted=true";
  // without the "?jwt=" part when the token is empty (the server then asks the user to sign in).
  // The room name is percent-encoded as one path segment (digits stay as they are).
  static QString roomAddress(const QString& domain, const QString& roomName, const QString& token);

  // Options the room's client reads: audio only (default YES), speaker on (default NO).
  static QString optionKeyAudioOnly();
  static QString optionKeySpeakerEnable();
  static bool optionDefaultAudioOnly() { return true; }
  static bool optionDefaultSpeakerEnable() { return false; }

  // The queue rooms open on ("DNMR.ConferenceCall").
  static platform::DispatchQueue::Ptr queue();
};

}  // namespace conference
