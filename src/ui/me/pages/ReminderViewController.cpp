/*
 * Builds the reminder page and loads it from a ReminderModel. Showing the page reads the month's
 * marks and the selected day's records; choosing another day or pressing refresh reads only the
 * records. Answers hop to the main queue, where a weak pointer drops them if the page has been
 * destroyed. The records are then grouped into rows, and either the list or the empty view is
 * shown.
 */
#include "ui/me/pages/ReminderViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/reminders/ReminderModel.h"
#include "platform/DispatchQueue.h"
#include "ui/calendar/DNMRCalendarView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr char kRefreshImage[] = "icon_me_refresh";
constexpr char kEmptyImage[] = "image_reminder_light";
constexpr char kRefreshKey[] = "Refresh";
constexpr char kNoReminderKey[] = "No Reminder";
constexpr char kEmptySubKey[] = "The reminder message will be displayed here!";
constexpr char kTitleFormat[] = "yyyy/MM/dd";
constexpr char kIconColor[] = DNMR_HEX_SECONDARY_TEXT;
constexpr char kTextColor[] = DNMR_HEX_MAIN_TEXT;

// Expects the hex digits without a leading #, so "112233" gives "color: #112233;".
QString colorStyle(const char* hex) {
  return QStringLiteral("color: #%1;").arg(QString::fromLatin1(hex));
}

void fillWhite(QWidget* widget) {
  widget->setAutoFillBackground(true);
  QPalette p = widget->palette();
  p.setColor(QPalette::Window, Qt::white);
  widget->setPalette(p);
}

}  // namespace

// The model is created after the views, so setupUI must not trigger a load: getData and
// getMonthOverView use remindModel_ without a null check.
ReminderViewController::ReminderViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  setupUI();
  remindModel_ = new ReminderModel(this);
}

ReminderViewController::~ReminderViewController() = default;

void ReminderViewController::setupUI() {
  fillWhite(this);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(16, 8, 16, 0);
  root->setSpacing(8);

  // This layout has no parent until addLayout places it below the calendar; the widgets put into
  // it already belong to the page.
  auto* header = new QHBoxLayout;
  header->setContentsMargins(0, 0, 0, 0);
  reminderDateTitleLabel_ = new QLabel(this);
  reminderDateTitleLabel_->setTextFormat(Qt::PlainText);
  QFont titleFont;
  titleFont.setPixelSize(15);
  reminderDateTitleLabel_->setFont(titleFont);
  reminderDateTitleLabel_->setStyleSheet(colorStyle(kTextColor));
  header->addWidget(reminderDateTitleLabel_, 1);
  reminderRefreshBtn_ = new CursorButton(this);
  reminderRefreshBtn_->setFlat(true);
  reminderRefreshBtn_->setFixedSize(24, 24);
  reminderRefreshBtn_->setIcon(QPixmap::fromImage(StyleUtil::getImageByName(
      QString::fromLatin1(kRefreshImage), StyleUtil::colorWithHex(QString::fromLatin1(kIconColor)))));
  reminderRefreshBtn_->setIconSize(QSize(20, 20));
  reminderRefreshBtn_->setToolTip(foundation::localized(QString::fromLatin1(kRefreshKey)));
  connect(reminderRefreshBtn_, &QPushButton::clicked, this, &ReminderViewController::onReminderRefreshBtn);
  header->addWidget(reminderRefreshBtn_);

  reminderCalendarView_ = new QWidget(this);
  fillWhite(reminderCalendarView_);
  reminderCalendarView_->setFixedHeight(DNMRCalendarView::preferredSize().height());
  auto* calendarLayout = new QHBoxLayout(reminderCalendarView_);
  calendarLayout->setContentsMargins(0, 0, 0, 0);
  reminderCalendar_ = new DNMRCalendarView(reminderCalendarView_);
  reminderCalendar_->setSingleSelection(true);
  calendarLayout->addWidget(reminderCalendar_);
  // The title is read from the calendar, not from the loaded records, so it changes at once while
  // the day's records are still on their way.
  connect(reminderCalendar_, &DNMRCalendarView::selectedDateDidChanged, this, [this] {
    getData();
    updateReminderDateTitleLabel();
  });
  // Another month loads nothing: the marks come from the overview read when the page showed.
  root->addWidget(reminderCalendarView_);
  // The day's title under the calendar, as on the schedule page.
  root->addLayout(header);

  auto* listArea = new QWidget(this);
  auto* stack = new QStackedLayout(listArea);
  // With StackAll, QStackedLayout does not hide the widget that is not current, so
  // processReminderData sets the visibility of the list and the empty view itself. The list, added
  // first, is the upper of the two.
  stack->setStackingMode(QStackedLayout::StackAll);
  reminderTableView_ = new ReminderListView(listArea);
  setupRows();
  stack->addWidget(reminderTableView_);

  reminderEmptyContentView_ = new QWidget(listArea);
  fillWhite(reminderEmptyContentView_);
  auto* empty = new QVBoxLayout(reminderEmptyContentView_);
  empty->setContentsMargins(16, 16, 16, 16);
  empty->setSpacing(8);
  empty->addStretch(1);
  reminderEmptyImgView_ = new QLabel(reminderEmptyContentView_);
  reminderEmptyImgView_->setAlignment(Qt::AlignCenter);
  // Fits the picture into 120 by 120 without distorting it: a 240 by 120 image becomes 120 by 60.
  reminderEmptyImgView_->setPixmap(QPixmap::fromImage(StyleUtil::getImageByName(QString::fromLatin1(kEmptyImage)))
                                       .scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  empty->addWidget(reminderEmptyImgView_);
  // Both text labels start without a parent; adding them to the empty view's layout in the loop
  // below gives them one.
  reminderEmptyTitleLabel_ = new QLabel(foundation::localized(QString::fromLatin1(kNoReminderKey)));
  QFont bold;
  bold.setPixelSize(15);
  bold.setBold(true);
  reminderEmptyTitleLabel_->setFont(bold);
  reminderEmptySubLabel_ = new QLabel(foundation::localized(QString::fromLatin1(kEmptySubKey)));
  QFont plain;
  plain.setPixelSize(15);
  reminderEmptySubLabel_->setFont(plain);
  for (QLabel* label : {reminderEmptyTitleLabel_, reminderEmptySubLabel_}) {
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(colorStyle(kTextColor));
    empty->addWidget(label);
  }
  empty->addStretch(2);
  stack->addWidget(reminderEmptyContentView_);
  // Stays hidden until the first answer arrives, so the page does not claim there are no reminders
  // while it is still loading.
  reminderEmptyContentView_->hide();
  root->addWidget(listArea, 1);

  updateReminderDateTitleLabel();
}

// Spontaneous events come from the window system, for instance when a minimised window is
// restored, and reload nothing. A show from the program, such as choosing the page's tab, reads
// both the marks and the day again.
void ReminderViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  if (event->spontaneous()) return;
  getMonthOverView();
  getData();
}

// Month and day are zero-padded by the format, so March reads 03.
void ReminderViewController::updateReminderDateTitleLabel() {
  reminderDateTitleLabel_->setText(reminderCalendar_->getSelectedDate().toString(QString::fromLatin1(kTitleFormat)));
}

// Asks with the calendar's displayed date, whereas getData uses the selected one; the two can lie
// in different months.
void ReminderViewController::getMonthOverView() {
  QPointer<ReminderViewController> weak(this);
  const double date = double(reminderCalendar_->getCalendarDate().toSecsSinceEpoch());
  remindModel_->getMonthReminderOverViewByDate(date, [weak](const QList<double>& days) {
    platform::DispatchQueue::main()->async([weak, days] {
      // Tested here and not in the outer callback, because widgets are destroyed on the GUI
      // thread: on the main queue the page cannot vanish between this test and its use.
      if (!weak) return;
      weak->monthOverView_.clear();
      for (double day : days) weak->monthOverView_.append(QDateTime::fromSecsSinceEpoch(qint64(day)));
      weak->reminderCalendar_->setMonthOverView(weak->monthOverView_);
    });
  });
}

// The records are captured by value, so they outlive the model's callback until the main queue
// gets to them.
void ReminderViewController::getData() {
  QPointer<ReminderViewController> weak(this);
  const double date = double(reminderCalendar_->getSelectedDate().toSecsSinceEpoch());
  remindModel_->getReminderListByDate(date, [weak](const std::vector<QJsonObject>& records) {
    platform::DispatchQueue::main()->async([weak, records] {
      if (weak) weak->processReminderData(records);
    });
  });
}

ReminderUIData::Ptr ReminderViewController::getDataFromArray(const std::vector<ReminderUIData::Ptr>& rows,
                                                             const QString& key) {
  // QString compares null and empty as equal, so without this test a null key would match a row
  // whose chatRoom is empty.
  if (key.isNull()) return nullptr;
  // Null rows are skipped and the first match wins.
  for (const auto& row : rows)
    if (row && row->chatRoom == key) return row;
  return nullptr;
}

// Must run on the GUI thread, as it changes widgets. Avatars already loaded stay in avatars_; only
// the record of what was asked for is cleared.
void ReminderViewController::processReminderData(const std::vector<QJsonObject>& records) {
  // Grouped by conversation, the newest reminder's conversation first, records in model order.
  reminders_ = ReminderUIData::group(records);
  // Avatars not had yet are asked again for the new rows.
  avatarAsked_.clear();
  reminderEmptyContentView_->setVisible(reminders_.empty());
  // The list has to be hidden when there are no rows, since it lies above the empty view in the
  // stack.
  reminderTableView_->setVisible(!reminders_.empty());
  reminderTableView_->reloadData();
  // Emitted last, so a listener that calls reminders() sees the new rows and the list has already
  // been told to reload.
  Q_EMIT remindersReloaded();
}

// Reads only the selected day again; the calendar's marks stay as they were.
void ReminderViewController::onReminderRefreshBtn() {
  getData();
}

// The clock is read once for both calls. Two readings around midnight could select one day and
// display the month of the next.
void ReminderViewController::onReminderBackTodayBtn() {
  const QDateTime now = QDateTime::currentDateTime();
  reminderCalendar_->setSelectedDate(now);
  reminderCalendar_->setCalendarDate(now);
}
