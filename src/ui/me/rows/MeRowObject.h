#pragma once
// What one inner row of a Me page's room card holds, by the page's data mode: a reminder record
// (reminder page) or a display record (schedule and summary pages). A row of the wrong kind for
// its mode, or an empty one, shows nothing and takes no height.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <variant>

#include "core/schedule/BVMeDetailMessageUIModel.h"

namespace merows {

// The pages' data modes.
enum DataMode : int { kReminderMode = 0, kScheduleMode = 1, kSummaryMode = 2 };

// Reminder records carry the keys "Text", "ImageKey", "Duration", "CreateTime", "EndTime",
// "RemindSelf" and "MessageID".
using RowObject = std::variant<std::monostate, QVariantMap, BVMeDetailMessageUIModel::Ptr>;

// The record of the row, or null when it holds another kind.
inline const QVariantMap* reminderOf(const RowObject& object) {
  return std::get_if<QVariantMap>(&object);
}
inline BVMeDetailMessageUIModel::Ptr messageOf(const RowObject& object) {
  const auto* held = std::get_if<BVMeDetailMessageUIModel::Ptr>(&object);
  return held ? *held : nullptr;
}

// What a point of a painted row falls on.
enum class Hit { None, More, Expand, Open, RoomMore };

// The picture an inner row paints: `placeholder` draws the lost-picture mark on grey.
struct RowPicture {
  QImage image;
  bool placeholder = false;
};

}  // namespace merows
