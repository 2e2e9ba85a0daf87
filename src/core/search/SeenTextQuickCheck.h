#pragma once
// Whether a row's seen text holds the keyword, decided where it can be on the payload's bytes as
// SQLite holds them: with a common word every row of a room is a candidate, and a text made of
// each payload, or its JSON parse, cost more than the rest of the search.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

class Chat;

namespace chatroomsearch {

// Whether a row's kind has the payload's "msg" as its seen text (messagetable::seenText): a text
// unless it was not decrypted, a picture, a card notice.
bool seenTextIsMsg(const Chat& row);

class SeenTextQuickCheck {
 public:
  explicit SeenTextQuickCheck(const QString& keyword);

  // The answer of the full check (seenTextHolds on seenTextOf) for the row of `kindAndStatus`
  // whose payload is `payload` (UTF-8; null for NULL); nullopt where only the full check can
  // tell. Reads the row's kind and send status alone, not its text.
  std::optional<bool> holds(const Chat& kindAndStatus, QByteArrayView payload) const;

 private:
  QByteArray lowerKeyword_;    // the keyword lower-cased when it is ASCII; null otherwise
  bool onlyVerbatim_ = false;  // see verbatimTextsOnly in the source
};

}  // namespace chatroomsearch
