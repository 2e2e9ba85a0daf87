// ReminderViewController: the rows of the day as painted room cards (one per conversation), their
// heights and their avatars, which arrive later and are kept per conversation.
#include <cmath>

#include "core/reminders/ReminderModel.h"
#include "core/reminders/ReminderRecord.h"
#include "ui/me/pages/ReminderViewController.h"

namespace rr = reminderrecord;

std::vector<merows::RowObject> ReminderViewController::rowObjectsOf(const ReminderUIData& row) {
  std::vector<merows::RowObject> objects;
  objects.reserve(row.reminders().size());
  for (const QJsonObject& record : row.reminders()) objects.emplace_back(record.toVariantMap());
  return objects;
}

double ReminderViewController::rowHeightFor(const ReminderUIData& row, double width) {
  // The card's own height for its records, with the card's margins in the row: a row never cuts
  // its card nor lets it reach into the next one.
  const double card = ReminderListTableCellView::cardHeightFor(rowObjectsOf(row), merows::kReminderMode,
                                                               ReminderListView::cardWidthFor(int(width)));
  return std::max(0.0, card) + 2 * ReminderListTableCellView::kCardTop;
}

void ReminderViewController::setupRows() {
  QPointer<ReminderViewController> weak(this);
  reminderTableView_->rowCount = [weak] { return weak ? int(weak->reminders_.size()) : 0; };
  reminderTableView_->rowHeight = [weak](int row, double width) {
    if (!weak || row < 0 || row >= int(weak->reminders_.size())) return 0.0;
    return rowHeightFor(*weak->reminders_[size_t(row)], width);
  };
  reminderTableView_->bindCell = [weak](ReminderListTableCellView& cell, int row) {
    return weak && weak->bindCell(cell, row);
  };
  ReminderListCellDelegate& delegate = reminderTableView_->listCellDelegate;
  delegate.detailActionByObject = [weak](const merows::RowObject& object, const QPoint& globalPos) {
    const QVariantMap* record = merows::reminderOf(object);
    if (weak && record) weak->detailActionByObject(QJsonObject::fromVariantMap(*record), globalPos);
  };
  delegate.expandText = [weak](const QString& text) {
    if (weak) weak->expandText(text);
  };
}

bool ReminderViewController::bindCell(ReminderListTableCellView& cell, int row) {
  if (row < 0 || row >= int(reminders_.size())) return false;
  const ReminderUIData::Ptr& data = reminders_[size_t(row)];
  if (!data || data->reminders().empty()) return false;
  const QJsonObject& first = data->reminders().front();
  const QString key = first.value(rr::kChatRoom).toString();
  cell.setDisplayName(first.value(rr::kDisplayName).toString());
  cell.setReminderMessageTableViewData(rowObjectsOf(*data));
  cell.setReuseKey(key);
  cell.setAvatarImage(avatars_.value(key));
  if (!key.isEmpty() && !avatarAsked_.value(key)) {
    avatarAsked_.insert(key, true);
    QPointer<ReminderViewController> weak(this);
    const QSize side(ReminderListTableCellView::kAvatarSide, ReminderListTableCellView::kAvatarSide);
    // The answer counts only while that row still shows the conversation it was asked for.
    loadAvatar(
        data, side,
        [weak, row] {
          if (!weak || row >= int(weak->reminders_.size()) || weak->reminders_[size_t(row)]->reminders().empty())
            return QString();
          return weak->reminders_[size_t(row)]->reminders().front().value(rr::kChatRoom).toString();
        },
        [weak, key](const QImage& image) {
          if (!weak) return;
          weak->avatars_.insert(key, image);
          weak->reminderTableView_->viewport()->update();
        });
  }
  return true;
}

void ReminderViewController::loadAvatar(const ReminderUIData::Ptr& row, const QSize& size,
                                        std::function<QString()> reuseKey, std::function<void(const QImage&)> apply) {
  if (!row || row->reminders().empty()) return;
  const QJsonObject& first = row->reminders().front();
  const QString key = first.value(rr::kChatRoom).toString();
  QPointer<ReminderViewController> weak(this);
  auto completion = [weak, key, reuseKey, apply](const QImage& image) {
    // The row may show another conversation by now.
    if (!weak || image.isNull() || !reuseKey || reuseKey() != key) return;
    if (apply) apply(image);
  };
  if (first.value(rr::kIsGroup).toBool()) {
    remindModel_->getGroupImage(key.toLongLong(), first.value(rr::kPhotoKey).toString(), size,
                                first.value(rr::kDisplayName).toString(), completion);
  } else {
    remindModel_->getAvatarImage(key, first.value(rr::kPhotoKey).toString(), size, completion);
  }
}
