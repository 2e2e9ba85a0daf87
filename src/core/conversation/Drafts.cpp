/*
 * Turns a draft's text into its stored column and back, and decides when a text must be written.
 * Reading and comparing both rely on draftColumnReadable.
 */
#include "core/conversation/Drafts.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "core/foundation/MiscUtil.h"

namespace conversation {

QString draftColumnOf(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("");
  return MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("type"), 0}, {QStringLiteral("text"), text}});
}

bool draftColumnReadable(const QString& column) {
  if (column.isEmpty()) return true;
  const QJsonDocument document = MiscUtil::receiveJson(column);
  return document.isObject() && document.object().value(QStringLiteral("text")).isString();
}

QString draftTextOf(const QString& column) {
  if (column.isEmpty() || !draftColumnReadable(column)) return QStringLiteral("");
  return MiscUtil::receiveJson(column).object().value(QStringLiteral("text")).toString();
}

bool draftNeedsStore(const QString& column, const QString& text) {
  // Readability is tested first: a damaged column reads as "", so comparing texts alone would
  // leave it in place under an empty input.
  return !draftColumnReadable(column) || text != draftTextOf(column);
}

}  // namespace conversation
