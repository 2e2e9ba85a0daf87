#include "core/search/SeenTextQuickCheck.h"

#include <algorithm>
#include <iterator>

#include "core/database/MessageSearchGrams.h"
#include "core/database/records/Chat.h"
#include "core/database/records/ChatSearch.h"
#include "core/foundation/MessageKinds.h"

namespace chatroomsearch {

namespace {

const QByteArrayView kPlainHead(R"({"msg":")");
const QByteArrayView kPlainTail(R"("})");

// An ASCII byte that a JSON string holds as it stands: not a quote, a backslash or a control
// character.
bool plainAscii(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
}

// The "msg" of a payload that is exactly {"msg":"..."} with only plain ASCII inside; nullopt
// otherwise.
std::optional<QByteArrayView> plainAsciiMsg(QByteArrayView payload) {
  if (payload.size() < kPlainHead.size() + kPlainTail.size() || !payload.startsWith(kPlainHead) ||
      !payload.endsWith(kPlainTail))
    return std::nullopt;
  const QByteArrayView inside =
      payload.sliced(kPlainHead.size(), payload.size() - kPlainHead.size() - kPlainTail.size());
  if (!std::all_of(inside.cbegin(), inside.cend(), plainAscii)) return std::nullopt;
  return inside;
}

char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// Both ASCII: the case-blind comparison is one of lower-cased letters, which is what folding
// gives ASCII.
bool asciiContains(QByteArrayView text, QByteArrayView lowerKeyword) {
  const qsizetype n = lowerKeyword.size();
  for (qsizetype at = 0; at + n <= text.size(); ++at) {
    qsizetype k = 0;
    while (k < n && asciiLower(text[at + k]) == lowerKeyword[k]) ++k;
    if (k == n) return true;
  }
  return false;
}

// The kinds the search reads (messagetable::kSearchableTypes), whose seen texts are those below.
bool searched(const Chat& row) {
  const int kind = row.messageType.value_or(-1);
  return std::find(std::begin(messagetable::kSearchableTypes), std::end(messagetable::kSearchableTypes), kind) !=
         std::end(messagetable::kSearchableTypes);
}

// ASCII without a backslash: each string of its parse is written in it as it stands.
bool escapeFreeAscii(QByteArrayView payload) {
  return std::all_of(payload.cbegin(), payload.cend(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\\'; });
}

// Whether every seen text that may hold the keyword is a string of the payload's parse as it
// stands there. The others: the localized texts (a file without a name, a message not decrypted),
// a text's "msg" object written out again, and a file name that is a number in its own written
// form. A keyword without JSON's marks lies in a written-out object only inside one string, key
// or literal, all as they stood; with one letter that no number's text has ("1e+21", "inf",
// "nan", and "null" for what JSON cannot hold) it lies in no number.
bool verbatimTextsOnly(const QString& keyword) {
  bool letterOfNoNumber = false;
  for (const QChar c : keyword) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u >= 0x7F) return false;
    if (QStringView(u"{}[]:,\"\\").contains(c)) return false;
    const char16_t lower = asciiLower(char(u));
    if (lower >= u'a' && lower <= u'z' && !QStringView(u"aefilnu").contains(QChar(lower))) letterOfNoNumber = true;
  }
  return letterOfNoNumber && !messagetable::localizedSeenTextMayHold(keyword);
}

}  // namespace

bool seenTextIsMsg(const Chat& row) {
  const int kind = row.messageType.value_or(-1);
  return kind == foundation::kTypeImage || kind == foundation::kTypeKanbanCardEvent ||
         (kind == foundation::kTypeText && !row.notDecoded());
}

SeenTextQuickCheck::SeenTextQuickCheck(const QString& keyword) {
  if (!searchindex::isAscii(keyword)) return;
  lowerKeyword_ = keyword.toLower().toLatin1();
  onlyVerbatim_ = verbatimTextsOnly(keyword);
}

std::optional<bool> SeenTextQuickCheck::holds(const Chat& kindAndStatus, QByteArrayView payload) const {
  if (lowerKeyword_.isNull() || payload.isNull()) return std::nullopt;
  if (seenTextIsMsg(kindAndStatus)) {
    if (const std::optional<QByteArrayView> inside = plainAsciiMsg(payload))
      return asciiContains(*inside, lowerKeyword_);
  }
  // Only a no: the payload holding the keyword says nothing of which of its strings is seen.
  if (onlyVerbatim_ && searched(kindAndStatus) && escapeFreeAscii(payload) && !asciiContains(payload, lowerKeyword_))
    return false;
  return std::nullopt;
}

}  // namespace chatroomsearch
