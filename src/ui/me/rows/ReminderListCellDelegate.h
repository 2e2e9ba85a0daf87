#pragma once
// What a Me page hears from its room cards. Each member is optional: an empty one is skipped.
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

#include "ui/me/rows/MeRowObject.h"

class ReminderListTableCellView;

struct ReminderListCellDelegate {
  // Never called by the room card; kept for pages that share the protocol.
  std::function<void(const ReminderListTableCellView& cell)> selectRowWithCell;
  // An inner row's "more" control, at the pointer's global position.
  std::function<void(const merows::RowObject& object, const QPoint& globalPos)> detailActionByObject;
  // A long text's expand control: the whole text.
  std::function<void(const QString& text)> expandText;
  // A picture, file or voice note clicked.
  std::function<void(const merows::RowObject& object)> openFilesByObject;
  // The card's own "More" button; the card tells its room by its reuse key and row.
  std::function<void(const ReminderListTableCellView& cell)> onCellMore;
  // The more button of an album item (summary rows).
  std::function<void(const merows::RowObject& object, const std::shared_ptr<void>& subObject)> onCellMoreBuutton;
};
