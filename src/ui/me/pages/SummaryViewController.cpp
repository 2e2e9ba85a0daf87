/*
 * Shows the messages of one chosen day, grouped by chat. Choosing a day starts a numbered load;
 * its reply moves to the GUI thread, is grouped into dayOfMessages_, and the list reads its rows
 * from there through callbacks. The month's marks take a separate path straight into the calendar.
 * Model replies and list callbacks hold a weak pointer to the page and do nothing once it is
 * destroyed. The static card helpers at the end hold no page state, which lets the single-chat
 * window share them.
 */
#include "ui/me/pages/SummaryViewController.h"

#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "platform/DispatchQueue.h"
#include "ui/calendar/DNMRCalendarView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/FileLaunch.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/me/pages/MePageEmptyView.h"
#include "ui/me/pages/SummarySingleViewController.h"
#include "ui/me/rows/ReminderListTableCellView.h"
#include "ui/me/rows/ReminderListView.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

QString text(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

QColor hex(const char* value) {
  return StyleUtil::colorWithHex(QString::fromLatin1(value));
}

// Runs `f` with the live page on the main queue. `weak` is tested when the block runs, not when it
// is queued, so a page destroyed in between is skipped. Widgets die on the GUI thread, so the page
// cannot vanish between the test and the call.
template <typename F>
void onMain(QPointer<SummaryViewController> weak, F f) {
  platform::DispatchQueue::main()->async([weak, f]() mutable {
    if (weak) f(weak.data());
  });
}

std::vector<merows::RowObject> rowObjectsOf(const BVMeChatroomUIModel& room) {
  return std::vector<merows::RowObject>(room.messages().begin(), room.messages().end());
}

CursorButton* iconButton(QWidget* parent, const char* icon, const char* tip) {
  auto* button = new CursorButton(parent);
  button->setFixedSize(28, 28);
  button->setIcon(QIcon(StyleUtil::getPixmapByName(QString::fromLatin1(icon), 40, hex(DNMR_HEX_SECONDARY_TEXT))));
  button->setIconSize(QSize(20, 20));
  button->setFlat(true);
  button->setToolTip(text(tip));
  return button;
}

}  // namespace

// The order matters: setupModel dereferences model_, and the last two calls read the calendar,
// button and label that buildView makes. No data is loaded here; the first load comes with
// showEvent.
SummaryViewController::SummaryViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  model_ = new SummaryModel(this);
  setupModel();
  buildView();
  updateBackTodayState();
  updateDateTitleLabel();
}

// Both members are QPointers, so a menu or window that has already closed reads as null. The
// single-chat window is made without a parent, so it would outlive the page if it were not closed
// here; closing it also deletes it.
SummaryViewController::~SummaryViewController() {
  if (entryMenu_) entryMenu_->deleteLater();
  if (singleWC_) singleWC_->close();
}

void SummaryViewController::setupModel() {
  QPointer<SummaryViewController> weak(this);
  // This page shows neither errors nor a loading indicator.
  model_->setErrorAlert([](const QString&) {});
  model_->setDataLoading([](bool) {});
  // The month is asked for again as well as the day, because deleting a day's last message can
  // change which days are marked.
  model_->deleteMessageCompletion = [weak] {
    if (!weak) return;
    weak->getData();
    weak->getMonthOverView();
  };
  model_->showNeedSafeboxPasswordAlert = [weak](const QJsonObject& reply) {
    if (weak) weak->showPasswordPrompt(reply);
  };
  // open() does not block, so the answer comes later through `done`. Cancelling emits no
  // fileSelected, and `done` is then not called. The dialog deletes itself when it closes.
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
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, hex(DNMR_HEX_WHITE));
  setPalette(palette);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* calendarView = new QWidget(this);
  calendarView->setFixedHeight(DNMRCalendarView::preferredSize().height());
  auto* calendarLayout = new QHBoxLayout(calendarView);
  calendarLayout->setContentsMargins(0, 0, 0, 0);
  calendar_ = new DNMRCalendarView(calendarView);
  calendar_->setSingleSelection(true);
  calendar_->setFixedWidth(DNMRCalendarView::preferredSize().width());
  // The stretches on both sides keep the fixed-width calendar centred.
  calendarLayout->addStretch();
  calendarLayout->addWidget(calendar_);
  calendarLayout->addStretch();
  connect(calendar_, &DNMRCalendarView::selectedDateDidChanged, this, [this] {
    getData();
    updateBackTodayState();
    updateDateTitleLabel();
  });
  // This signal refreshes only the button; the list and the title follow the selected date.
  connect(calendar_, &DNMRCalendarView::calendarDateDidChanged, this, &SummaryViewController::updateBackTodayState);
  layout->addWidget(calendarView);

  auto* titleRow = new QWidget(this);
  titleRow->setFixedHeight(44);
  auto* titleLayout = new QHBoxLayout(titleRow);
  titleLayout->setContentsMargins(24, 4, 20, 4);
  titleLayout->setSpacing(4);
  dateTitleLabel_ = new QLabel(titleRow);
  dateTitleLabel_->setFont(DefaultStyle::systemFont(17, true));
  QPalette titlePalette = dateTitleLabel_->palette();
  titlePalette.setColor(QPalette::WindowText, hex(DNMR_HEX_MAIN_TEXT));
  dateTitleLabel_->setPalette(titlePalette);
  refreshBtn_ = iconButton(titleRow, "icon_me_refresh", "Refresh");
  connect(refreshBtn_, &QAbstractButton::clicked, this, &SummaryViewController::onRefreshBtn);
  backTodayBtn_ = iconButton(titleRow, "icon_me_gobacktotoday", "Back to Today's Date");
  connect(backTodayBtn_, &QAbstractButton::clicked, this, &SummaryViewController::onBackTodayBtn);
  titleLayout->addWidget(dateTitleLabel_, 1);
  titleLayout->addWidget(refreshBtn_);
  titleLayout->addWidget(backTodayBtn_);
  layout->addWidget(titleRow);

  auto* listArea = new QWidget(this);
  auto* stack = new QStackedLayout(listArea);
  // StackAll keeps both widgets shown at once, so processData can show or hide the empty view over
  // the list without switching the current page.
  stack->setStackingMode(QStackedLayout::StackAll);
  tableView_ = new ReminderListView(listArea);
  tableView_->setStyleSheet(QStringLiteral("background: transparent;"));
  QPointer<SummaryViewController> weak(this);
  tableView_->rowCount = [weak] { return weak ? static_cast<int>(weak->dayOfMessages_.size()) : 0; };
  tableView_->rowHeight = [weak](int row, double width) {
    // A row outside the current day's groups gets height 0, and bindCell refuses it in the same
    // way.
    if (!weak || row < 0 || row >= static_cast<int>(weak->dayOfMessages_.size())) return 0.0;
    return rowHeightFor(*weak->dayOfMessages_.at(static_cast<size_t>(row)), width);
  };
  tableView_->bindCell = [weak](ReminderListTableCellView& cell, int row) {
    if (!weak || row < 0 || row >= static_cast<int>(weak->dayOfMessages_.size())) return false;
    const auto& room = weak->dayOfMessages_.at(static_cast<size_t>(row));
    // An avatar that is not cached yet does not hold up the card: the card is bound without it,
    // and the list is repainted when the image arrives.
    if (!weak->avatars_.contains(room->chatRoom)) {
      loadAvatar(weak->model_, room, weak, &weak->avatars_, &weak->avatarsLoading_, [weak] {
        if (weak) weak->tableView_->viewport()->update();
      });
    }
    // Nine messages give 9 > 9, so no More; ten give 10 > 9, so the button shows. It stays after
    // onCellMore has put the full list into the room, since the count only has to pass nine.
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

  emptyContentView_ = mepages::makeEmptyView(listArea, palette, QStringLiteral("image_summary_light"),
                                             text("No Summary"), text("View the message you sent from the summary"));

  stack->addWidget(tableView_);
  stack->addWidget(emptyContentView_);
  layout->addWidget(listArea, 1);
}

// Both loads run at each show, so coming back to the page also picks up changes made meanwhile.
void SummaryViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  getMonthOverView();
  getData();
}

// Whole seconds since the epoch, the same unit in which the month's days come back.
double SummaryViewController::selectedDate() const {
  return static_cast<double>(calendar_->getSelectedDate().toSecsSinceEpoch());
}

// Each day arrives as epoch seconds and becomes a local QDateTime: 86400 is 2 January 1970, 00:00
// UTC, shown in the local time zone. These replies carry no load number, so the last one to arrive
// sets the marks.
void SummaryViewController::getMonthOverView() {
  QPointer<SummaryViewController> weak(this);
  model_->getAllOverViewCompletionLoadList([weak](const QList<double>& days) {
    onMain(weak, [days](SummaryViewController* self) {
      self->monthOverView_ = days;
      QList<QDateTime> dates;
      for (double day : days) dates.append(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(day)));
      self->calendar_->setMonthOverView(dates);
    });
  });
}

// Say load 4 asks for one day and load 5 for another. If reply 4 arrives last, 4 differs from
// loadNumber_ 5 and is dropped, so the list cannot show a day other than the chosen one. The
// number is raised and compared on the GUI thread and needs no lock.
void SummaryViewController::getData() {
  QPointer<SummaryViewController> weak(this);
  const quint64 number = ++loadNumber_;
  model_->getMessageListByDate(selectedDate(), [weak, number](const Records& records) {
    onMain(weak, [records, number](SummaryViewController* self) {
      // A later load (another day chosen meanwhile) wins.
      if (number != self->loadNumber_) return;
      self->processData(records);
    });
  });
}

// dayOfMessages_ has to be replaced before reloadData, because the list's callbacks read it. An
// empty reply gives no groups and brings up the empty view.
void SummaryViewController::processData(const Records& records) {
  // Per chat in delivery order; the chat with the latest own message of the day first.
  dayOfMessages_ = BVMeChatroomUIModel::group(records);
  emptyContentView_->setVisible(dayOfMessages_.empty());
  tableView_->reloadData();
}

void SummaryViewController::updateDateTitleLabel() {
  dateTitleLabel_->setText(calendar_->getSelectedDate().toString(QStringLiteral("yyyy/MM/dd")));
}

void SummaryViewController::updateBackTodayState() {
  backTodayBtn_->setEnabled(calendar_->canBackToToday());
}

// Reloads the day's list alone; the month's marks stay as they are.
void SummaryViewController::onRefreshBtn() {
  getData();
}

void SummaryViewController::onBackTodayBtn() {
  // One time is used for both calls, so the selection and the calendar cannot land on different
  // days around midnight.
  const QDateTime now = QDateTime::currentDateTime();
  calendar_->setSelectedDate(now);
  calendar_->setCalendarDate(now);
}

double SummaryViewController::rowHeightFor(const BVMeChatroomUIModel& room, double width) {
  // The room height alone: its 88 already hold the header and the card's margins, and the card
  // (52 taller) ends at the row's bottom, so no empty band is left under the last message.
  return ReminderListTableCellView::heightForSummaryCellWithData(rowObjectsOf(room), width);
}

// Returns false for a missing or empty room, which also protects front() below. The card's title
// comes from the first message. Without a cached avatar the card is still bound and true is
// returned.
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

// `avatars` and `loading` must belong to `owner`: they are raw pointers, and the guard on `owner`
// is what stops a late reply from writing to them. A key stays in `loading`, so each chat is asked
// for once per owner, even if the image comes back null.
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
  // A group's key is its id as text, so "1234" is passed as 1234; a single chat's key stays a
  // string.
  if (first->isGroup)
    model->getGroupImage(key.toLongLong(), first->photoKey, size, first->displayName, done);
  else
    model->getAvatarImage(key, first->photoKey, size, done);
}
