/*
 * Splits the rows by whether their reaction stands, sorts each part by name and joins them, so a
 * standing reaction outranks the name.
 */
#include "core/readinfo/ReadMessageDataUtility.h"

#include <algorithm>

namespace {

QList<MessageReadInfoDataModelPtr> byName(const QList<MessageReadInfoDataModelPtr>& rows) {
  QList<std::pair<std::u32string, MessageReadInfoDataModelPtr>> keyed;
  keyed.reserve(rows.size());
  for (const MessageReadInfoDataModelPtr& row : rows) {
    // Keys are made once per row, not at each comparison. Decomposed, "Éa" starts with a plain "e"
    // and an accent, so it sorts after "Ez" but before "F".
    const QString key = row->displayName.toLower().normalized(QString::NormalizationForm_D);
    keyed.append({key.toStdU32String(), row});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QList<MessageReadInfoDataModelPtr> out;
  out.reserve(keyed.size());
  for (auto& entry : keyed) out.append(std::move(entry.second));
  return out;
}

}  // namespace

QList<MessageReadInfoDataModelPtr> ReadMessageDataUtility::sortMessageReadInfoByDisplaynameWithSource(
    const QList<MessageReadInfoDataModelPtr>& source) {
  QList<MessageReadInfoDataModelPtr> reacted;
  QList<MessageReadInfoDataModelPtr> others;
  for (const MessageReadInfoDataModelPtr& row : source) {
    // Null rows are dropped here because byName dereferences each row.
    if (!row) continue;
    (row->hasLiveFeedback() ? reacted : others).append(row);
  }
  return byName(reacted) + byName(others);
}
