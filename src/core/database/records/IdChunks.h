#pragma once
// Statements over a list of ids of any length with one text each: the ids are bound in chunks of
// a fixed size, a short chunk filled up with NULL (which IN never matches). An IN list as long as
// each call's ids would give every length its own text, each prepared and kept in the
// connection's statement cache.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace records {

inline constexpr qsizetype kIdChunk = 100;

// "(?, ?, ... ?)" of kIdChunk marks, for "... IN %1".
inline const QString& idChunkMarks() {
  static const QString marks = [] {
    QStringList list;
    for (qsizetype i = 0; i < kIdChunk; ++i) list << QStringLiteral("?");
    return QStringLiteral("(%1)").arg(list.join(QStringLiteral(", ")));
  }();
  return marks;
}

// `each(values)` once per chunk of the ids, in their order: `leading` then the chunk's kIdChunk
// values.
template <typename Id, typename Each>
void forEachIdChunk(const QList<Id>& ids, const QVariantList& leading, Each&& each) {
  for (qsizetype from = 0; from < ids.size(); from += kIdChunk) {
    QVariantList values = leading;
    for (qsizetype i = from; i < from + kIdChunk; ++i) values << (i < ids.size() ? QVariant(ids.at(i)) : QVariant());
    each(values);
  }
}

}  // namespace records
