/*
 * Brings a shown file row up to date from its changed record: the record becomes the row's tag,
 * then each payload field that is present overwrites its counterpart.
 */
#include "ui/chat/ChatRowPatch.h"

#include "ui/chat/ChatRowPayload.h"

namespace chatrows {

namespace {
constexpr int kMaskPlaceholder = 1;  // the row's mask type for an expired file
}  // namespace

void patchFileRow(IMMessageUIModel& row, const std::shared_ptr<MessageProtocol>& record) {
  row.tag = record;
  const QJsonObject payload = imrowmodels::payloadOf(*record);
  const QString stored = imrowmodels::nonEmptyText(payload, QStringLiteral("file_path"));
  // Without a stored name the row keeps the location it had.
  if (!stored.isNull()) row.setFileURL(imrowmodels::mediaLocation(stored));
  if (const QUrl saved = imrowmodels::originalNameLocation(payload, QStringLiteral("ori_path")); !saved.isEmpty())
    row.setSaveAsFileURL(saved);
  if (imrowmodels::markedExpired(payload)) row.maskType = kMaskPlaceholder;
}

}  // namespace chatrows
