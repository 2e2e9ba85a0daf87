#include "ui/chat/ChatLiveBatch.h"

#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatRowOrder.h"
#include "ui/chat/IMTableView.h"

namespace chatlive {

namespace {

QString reactionsOf(const MessageProtocol& record) {
  const QString value = record.feedback_record();
  return value.isNull() ? QStringLiteral("") : value;
}

}  // namespace

void refreshRow(Rows& rows, const conversation::RecordPtr& record, BatchFlags& flags,
                const std::function<void(IMMessageUIModel& row, BatchFlags& flags)>& patch) {
  const qsizetype at = chatrows::firstRowOf(rows, *record);
  if (at < 0) return;
  IMMessageUIModel& row = *rows[at];
  const bool moves = row.tag && conversation::movesOnChange(*row.tag, *record);
  if (!row.tag || reactionsOf(*row.tag) != reactionsOf(*record)) flags.heightsChanged = true;
  row.tag = record;
  flags.changed = true;
  if (patch) patch(row, flags);
  if (moves) chatrows::moveToSortedPlace(rows, at);
}

void rebuildRows(Rows& rows, const conversation::RecordPtr& record, conversation::Change change,
                 const std::function<IMMessageUIModelPtr(const IMMessageUIModel& shown)>& rebuilt) {
  qsizetype replaceAt = -1;
  qsizetype removeAt = -1;
  IMMessageUIModelPtr replacement;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    if (!rows[i]->tag || rows[i]->tag->chatId() != record->chatId()) continue;
    if (change == conversation::Change::Remove) {
      removeAt = i;
    } else if (IMMessageUIModelPtr row = rebuilt(*rows[i])) {
      replaceAt = i;
      replacement = std::move(row);
    }
  }
  if (replaceAt >= 0 && replacement) rows[replaceAt] = replacement;
  if (removeAt >= 0) rows.removeAt(removeAt);
}

void takeBatch(Rows& rows, const Rows& copy, const BatchFlags& flags, IMTableView& table,
               const std::function<void()>& reload, const QVariant& gallery) {
  if (flags.changed || flags.structural) rows = copy;
  if (flags.structural) {
    reload();
    platform::NotificationCenter::defaultCenter().post(foundation::kReloadGalleryNotification, gallery);
    return;
  }
  std::vector<int> all(static_cast<size_t>(rows.size()));
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  table.reloadDataForRowIndexes(all);
  if (flags.heightsChanged) table.noteHeightOfRowsWithIndexesChanged(all);
}

}  // namespace chatlive
