#include "ui/me/pages/SummaryViewController.h"

#include <QDateTime>
#include <QFileDialog>

#include "ui/calendar/DNMRCalendarView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/FileLaunch.h"
#include "ui/me/pages/SummarySingleViewController.h"
#include "ui/me/rows/ReminderListTableCellView.h"
#include "ui/me/rows/ReminderListView.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

std::vector<merows::RowObject> rowObjectsOf(const BVMeChatroomUIModel& room) {
  return std::vector<merows::RowObject>(room.messages().begin(), room.messages().end());
}

}  // namespace

SummaryViewController::SummaryViewController(QWidget* parent)
    : MeDayPage(parent, QStringLiteral("image_summary_light"), "No Summary",
                "View the message you sent from the summary") {
  model_ = new SummaryModel(this);
  setupModel();
  buildView();
  updateBackTodayState();
}

SummaryViewController::~SummaryViewController() {
  if (singleWC_) singleWC_->close();
}

void SummaryViewController::setupModel() {
  QPointer<SummaryViewController> weak(this);
  // This page shows neither errors nor a loading indicator.
  model_->setErrorAlert([](const QString&) {});
  model_->setDataLoading([](bool) {});
  model_->deleteMessageCompletion = [weak] {
    if (!weak) return;
    weak->getData();
    weak->getMonthOverView();
  };
  model_->showNeedSafeboxPasswordAlert = [weak](const QJsonObject& reply) {
    if (weak) weak->showPasswordPrompt(reply);
  };
  model_->savePanel = [weak](const QString& name, std::function<void(const QString&)> done) {
    if (!weak) return;
    auto* dialog = new QFileDialog(weak, QString(), name);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->selectFile(name);
    QObject::connect(dialog, &QFileDialog::fileSelected, weak, [done](const QString& path) { done(path); });
    dialog->open();
  };
  model_->fileOpener = [](const QString& path) { filelaunch::openOrReveal(path); };
}

void SummaryViewController::buildView() {
  connect(calendar_, &DNMRCalendarView::selectedDateDidChanged, this, &SummaryViewController::updateBackTodayState);
  connect(calendar_, &DNMRCalendarView::calendarDateDidChanged, this, &SummaryViewController::updateBackTodayState);
  titleLayout()->setSpacing(4);
  backTodayBtn_ = iconButton("icon_me_gobacktotoday", "Back to Today's Date");
  connect(backTodayBtn_, &QAbstractButton::clicked, this, &SummaryViewController::onBackTodayBtn);
  titleLayout()->addWidget(backTodayBtn_);

  QPointer<SummaryViewController> weak(this);
  tableView_->rowHeight = [weak](int row, double width) {
    if (!weak || row < 0 || row >= static_cast<int>(weak->dayOfMessages_.size())) return 0.0;
    return rowHeightFor(*weak->dayOfMessages_.at(static_cast<size_t>(row)), width);
  };
  tableView_->bindCell = [weak](ReminderListTableCellView& cell, int row) {
    if (!weak || row < 0 || row >= static_cast<int>(weak->dayOfMessages_.size())) return false;
    const auto& room = weak->dayOfMessages_.at(static_cast<size_t>(row));
    if (!weak->avatars_.contains(room->chatRoom)) {
      loadAvatar(weak->model_, room, weak, &weak->avatars_, &weak->avatarsLoading_, [weak] {
        if (weak) weak->tableView_->viewport()->update();
      });
    }
    return bindRoomCard(cell, room, room->messages().size() > 9, weak->avatars_);
  };
  ReminderListCellDelegate& delegate = tableView_->listCellDelegate;
  delegate.detailActionByObject = [weak](const merows::RowObject& object, const QPoint&) {
    if (weak) weak->detailActionByObject(object);
  };
  delegate.onCellMore = [weak](const ReminderListTableCellView& cell) {
    if (weak) weak->onCellMore(cell.row());
  };
  delegate.onCellMoreBuutton = [weak](const merows::RowObject& object, const std::shared_ptr<void>& sub) {
    if (weak) weak->onCellMoreBuutton(object, sub);
  };
}

double SummaryViewController::selectedDate() const {
  return static_cast<double>(calendar_->getSelectedDate().toSecsSinceEpoch());
}

void SummaryViewController::getMonthOverView() {
  QPointer<SummaryViewController> weak(this);
  model_->getAllOverViewCompletionLoadList([weak](const QList<double>& days) {
    onMain(weak, [days](SummaryViewController* self) { self->showMonthOverView(days); });
  });
}

void SummaryViewController::getData() {
  QPointer<SummaryViewController> weak(this);
  const quint64 number = ++loadNumber_;
  model_->getMessageListByDate(selectedDate(), [weak, number](const Records& records) {
    onMain(weak, [records, number](SummaryViewController* self) {
      // A later load (another day chosen meanwhile) wins. Per chat in delivery order.
      if (number != self->loadNumber_) return;
      self->processData(records);
    });
  });
}

void SummaryViewController::updateBackTodayState() {
  backTodayBtn_->setEnabled(calendar_->canBackToToday());
}

void SummaryViewController::onBackTodayBtn() {
  const QDateTime now = QDateTime::currentDateTime();
  calendar_->setSelectedDate(now);
  calendar_->setCalendarDate(now);
}

double SummaryViewController::rowHeightFor(const BVMeChatroomUIModel& room, double width) {
  // The room height alone: its 88 already hold the header and the card's margins, and the card
  // (52 taller) ends at the row's bottom, so no empty band is left under the last message.
  return ReminderListTableCellView::heightForSummaryCellWithData(rowObjectsOf(room), width);
}

bool SummaryViewController::bindRoomCard(ReminderListTableCellView& cell, const BVMeChatroomUIModel::Ptr& room,
                                         bool more, const QHash<QString, QImage>& avatars) {
  if (!room || room->messages().empty()) return false;
  cell.setShowMoreBtn(more);
  cell.setDisplayName(room->messages().front()->displayName);
  cell.setSummaryMessageTableViewData(rowObjectsOf(*room));
  cell.setReuseKey(room->chatRoom);
  const auto found = avatars.constFind(room->chatRoom);
  if (found != avatars.constEnd()) cell.applyAvatar(*found, room->chatRoom);
  return true;
}

void SummaryViewController::loadAvatar(SummaryModel* model, const BVMeChatroomUIModel::Ptr& room, QObject* owner,
                                       QHash<QString, QImage>* avatars, QSet<QString>* loading,
                                       std::function<void()> changed) {
  if (!model || !room || room->messages().empty() || loading->contains(room->chatRoom)) return;
  const QString key = room->chatRoom;
  loading->insert(key);
  const Record& first = room->messages().front();
  QPointer<QObject> guard(owner);
  // Kept by the room's key: a card bound to another room meanwhile never takes it.
  auto done = [guard, avatars, key, changed](const QImage& image) {
    if (!guard || image.isNull()) return;
    avatars->insert(key, image);
    if (changed) changed();
  };
  const QSize size(ReminderListTableCellView::kAvatarSide, ReminderListTableCellView::kAvatarSide);
  if (first->isGroup)
    model->getGroupImage(key.toLongLong(), first->photoKey, size, first->displayName, done);
  else
    model->getAvatarImage(key, first->photoKey, size, done);
}
