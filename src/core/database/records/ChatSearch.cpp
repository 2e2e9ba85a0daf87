// Text search of one-to-one messages, and the pieces of it that the group table shares.
#include "core/database/records/ChatSearch.h"

#include <QJsonObject>

#include "core/database/DataBaseManager.h"
#include "core/database/MessageSearchIndexer.h"
#include "core/database/records/Chat.h"
#include "core/database/records/MessageSearchHits.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "platform/Format.h"

namespace messagetable {

// The entries fill MessageTableStatements by position, so their order must stay that of its
// fields; a swapped pair would still compile and run the wrong query. The placeholders are bound
// by position too. In the searches the first pattern is tested against the uppercased payload and
// the second against the payload as stored.
const MessageTableStatements kChatStatements = {
    "SELECT * FROM Message WHERE chat_room_id=? AND msg_type=? AND show=1 ORDER BY server_time DESC",
    "SELECT * FROM Message WHERE (msg_type = ? OR msg_type = ? OR msg_type = ? OR msg_type = ? OR msg_type = ?) AND "
    "show = ? AND (UPPER(msg) LIKE ? OR msg LIKE ?) ORDER BY IFNULL(server_time, time) DESC, time DESC",
    "SELECT * FROM Message WHERE chat_room_id = ? AND (msg_type = ? OR msg_type = ? OR msg_type = ? OR msg_type = ? "
    "OR msg_type = ?) AND show = ? AND (UPPER(msg) LIKE ? OR msg LIKE ?) ORDER BY IFNULL(server_time, time) DESC, "
    "time DESC",
    "SELECT * FROM Message WHERE chat_room_id = ? AND owner = ? AND (msg_type = ? OR msg_type = ? OR msg_type = ? OR "
    "msg_type = ? OR msg_type = ?) AND show = ? AND (UPPER(msg) LIKE ? OR msg LIKE ?) ORDER BY IFNULL(server_time, "
    "time) DESC, time DESC",
    "SELECT * FROM Message WHERE chat_room_id = ? AND owner = ? AND (msg_type = ? OR msg_type = ? OR msg_type = ? OR "
    "msg_type = ? OR msg_type = ?) AND show = ? ORDER BY IFNULL(server_time, time) DESC, time DESC",
    "SELECT * FROM Message WHERE chat_room_id=? AND show=1 AND (time >= ? AND time <= ?) ORDER BY server_time",
    // Only a first date means "from that date on"; an equality test would export almost nothing.
    "SELECT * FROM Message WHERE chat_room_id=? AND show=1 AND time >= ? ORDER BY server_time",
    "SELECT * FROM Message WHERE chat_room_id=? AND show=1 ORDER BY server_time",
};

namespace {
// Each doubled percent sign prints one and the middle takes the text, so the keyword 12 becomes
// %12%, a match anywhere in the payload.
constexpr char kLikePattern[] = "%%%@%%";

// Gives a null string when the payload can't be read as a dictionary, lacks the key or holds
// something other than a string there. seenTextMatches relies on that null to reject the row.
QString payloadString(const MessageProtocol& record, const QString& key) {
  const std::optional<QJsonObject> payload = record.txtDict();
  if (!payload) return QString();
  const QJsonValue value = payload->value(key);
  return value.isString() ? value.toString() : QString();
}
}  // namespace

QString escapedKeyword(const QString& keyword) {
  // {"t":"<escaped>"}: the escaped keyword sits between the first 6 and the last 2 characters.
  const QString json = MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("t"), keyword}});
  // For the keyword 12 the JSON is {"t":"12"}, 10 characters, so 2 are taken from position 6. The
  // offsets hold only while dictionaryToString writes no spaces or line breaks.
  return json.mid(6, json.size() - 8);
}

// Uppercasing comes after the escaping, so the letters of an escape change as well: a line break
// is \n in the payload and \N in both UPPER(msg) and this pattern.
QString escapedUpperKeyword(const QString& keyword) {
  return escapedKeyword(keyword).toUpper();
}

// Goes by whole code points, so an emoji stored as two UTF-16 units is judged as one character.
// One cased character is enough for false: "2024" gives true, "2024a" false. An empty keyword
// gives true.
bool likeFindsEveryMatch(const QString& keyword) {
  for (const char32_t c : keyword.toUcs4()) {
    if (c < 0x80) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return false;
      continue;
    }
    // The mappings alone don't reveal every cased character. "ß" has no single-character uppercase
    // and maps to itself here, though it uppercases to "SS"; its lowercase category rejects it in
    // the switch below.
    if (QChar::toUpper(c) != c || QChar::toLower(c) != c || QChar::toCaseFolded(c) != c) return false;
    switch (QChar::category(c)) {
      case QChar::Letter_Uppercase:
      case QChar::Letter_Lowercase:
      case QChar::Letter_Titlecase:
      case QChar::Letter_Modifier:  // such as the apostrophe that "ŉ" uppercases into
      case QChar::Mark_NonSpacing:  // such as the caron that "ǰ" uppercases into
      case QChar::Mark_SpacingCombining:
      case QChar::Mark_Enclosing:
      case QChar::Other_Surrogate:
        return false;
      default:
        break;
    }
  }
  return true;
}

// Yields eight values: five kinds in the order of kSearchableTypes, show 1 and two patterns. A
// kind added to that array needs another msg_type placeholder in each statement bound this way.
QVariantList searchArguments(const QString& keyword) {
  QList<int> kinds;
  for (int kind : kSearchableTypes) kinds.append(kind);
  return searchArguments(keyword, kinds, true);
}

// The order of appending is the order of the placeholders: kinds, show, payload pattern, plain
// pattern. The number of kinds must equal the number of msg_type placeholders in the caller's
// statement.
QVariantList searchArguments(const QString& keyword, const QList<int>& kinds, bool upperPayloadPattern) {
  QVariantList values;
  for (int kind : kinds) values.append(kind);
  values.append(1);
  // Both patterns are still appended here, because the statement has two LIKE placeholders
  // whichever way the keyword goes. Rows whose msg is NULL stay out even so, since NULL matches no
  // pattern.
  if (!likeFindsEveryMatch(keyword)) {
    values.append(QStringLiteral("%"));
    values.append(QStringLiteral("%"));
    return values;
  }
  const QString payloadForm = upperPayloadPattern ? escapedUpperKeyword(keyword) : escapedKeyword(keyword);
  values.append(platform::stringWithFormat(kLikePattern, payloadForm));
  // A null keyword is formatted as an empty one, which gives %% and matches any msg that isn't
  // NULL.
  values.append(platform::stringWithFormat(kLikePattern, keyword.isNull() ? QString("") : keyword));
  return values;
}

// The three kinds with a case of their own read one payload key directly; everything else,
// including a row without a type (taken as -1), uses the record's own message text. A change here
// must be carried into seenTextIsLocalized, or the index entry and the comparison disagree.
QString seenText(const MessageProtocol& record) {
  switch (record.messageType.value_or(-1)) {
    case foundation::kTypeImage:
      return payloadString(record, QStringLiteral("msg"));
    case foundation::kTypePostCommented:
      return payloadString(record, QStringLiteral("comment_msg"));
    case foundation::kTypeKanbanCardEvent:
      return payloadString(record, QStringLiteral("msg"));
    default:
      return record.getMessageString();
  }
}

bool seenTextMatches(const MessageProtocol& record, const QString& keyword) {
  const QString text = seenText(record);
  // An image without a string under "msg" ends here, so it matches no keyword, not even an empty
  // one.
  if (text.isNull()) return false;
  return searchindex::foldedContains(text, keyword);
}

// Follows seenText and the display text of text and file messages (messagepayload::messageString).
bool seenTextIsLocalized(const MessageProtocol& record) {
  switch (record.messageType.value_or(-1)) {
    case foundation::kTypeImage:
    case foundation::kTypePostCommented:
    case foundation::kTypeKanbanCardEvent:
      // These kinds show a payload value or nothing, never an interface text, so their entries
      // don't depend on the language.
      return false;
    case foundation::kTypeFile: {
      if (record.notDecoded()) return true;
      const std::optional<QJsonObject> payload = record.txtDict();
      // A payload that can't be read counts like one without a file name: either way the row is
      // treated as showing an interface text.
      return !payload || !payload->contains(QStringLiteral("file_name"));
    }
    default:
      return record.notDecoded();
  }
}

// On false, forEachCandidate leaves the localized rows out of a narrowed search. An interface text
// newly covered by seenTextIsLocalized therefore needs its key in this list, or its rows are
// missed once the index is ready.
bool localizedSeenTextMayHold(const QString& keyword) {
  // The texts seenText gives the rows seenTextIsLocalized names.
  for (const char* key : {"msg_message_decode_fail", "file_message"})
    if (searchindex::foldedContains(foundation::localized(QString::fromLatin1(key)), keyword)) return true;
  return false;
}

// The localized test comes first because grams of an interface text would go stale when the
// language changes; such rows share one marker entry and are compared at search time.
QString searchEntry(const MessageProtocol& record) {
  if (seenTextIsLocalized(record)) return searchindex::localizedEntry();
  return searchindex::gramsOf(seenText(record));
}

// Without an indexer this does nothing. forEachCandidate calls it after its read has ended, so the
// current search doesn't benefit, only later ones.
void kickSearchIndex() {
  if (const auto indexer = DataBaseManager::instance().getSearchIndexer()) indexer->kick();
}

}  // namespace messagetable

QList<ChatPtr> Chat::searchTextMessage(const QString& keyword) {
  return messagetable::searchText<Chat>(searchindex::kMessageTable, messagetable::kChatStatements.searchAll, {},
                                        keyword);
}

// The room id is the leading value because its placeholder stands before those of the kinds.
QList<ChatPtr> Chat::searchTextMessageInChat(const QString& keyword, int roomId) {
  return messagetable::searchText<Chat>(searchindex::kMessageTable, messagetable::kChatStatements.searchInRoom,
                                        {roomId}, keyword);
}

QList<ChatPtr> Chat::searchTextMessageInChat(const QString& keyword, int roomId, const QString& owner) {
  // An empty keyword lists the owner's rows without patterns or text comparison, so images without
  // a caption are included, which seenTextMatches would drop.
  if (keyword.isEmpty()) return searchTextMessageInChatRoomID(roomId, owner);
  return messagetable::searchText<Chat>(searchindex::kMessageTable, messagetable::kChatStatements.searchInRoomByOwner,
                                        {roomId, records::bindValue(owner)}, keyword);
}

QList<ChatPtr> Chat::searchTextMessageInChatRoomID(int roomId, const QString& owner) {
  return messagetable::listInRoomByOwner<Chat>(messagetable::kChatStatements, roomId, owner);
}

// Uses the same statement and values as searchTextMessage, but hands them to searchHits along with
// the room column and the stop check.
messagesearch::Hits messagesearch::searchChatHits(const QString& keyword, const StopCheck& stop) {
  return searchHits<Chat>(searchindex::kMessageTable, messagetable::kChatStatements.searchAll, "chat_room_id",
                          messagetable::searchArguments(keyword), keyword, stop);
}

QList<ChatPtr> messagesearch::readChats(const QList<qint64>& ids) {
  return readByIds<Chat>(searchindex::kMessageTable, ids);
}
