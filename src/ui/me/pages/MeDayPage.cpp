/*
 * Lays out a calendar, a title row and a list stacked with an empty view, and leaves the loading
 * to subclasses. Showing the page or choosing a day calls their getMonthOverView and getData, and
 * the results come back in through showMonthOverView and processData. The list pulls its row count
 * from the grouped records held here, so these must be replaced before it reloads.
 */
#include "ui/me/pages/MeDayPage.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "ui/calendar/DNMRCalendarView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/me/pages/MePageEmptyView.h"
#include "ui/me/rows/ReminderListView.h"

namespace {

QString text(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

QColor hex(const char* value) {
  return StyleUtil::colorWithHex(QString::fromLatin1(value));
}

}  // namespace

// Loads nothing: getData and getMonthOverView are pure virtual and the subclass is not yet
// constructed here. The first load waits for showEvent.
MeDayPage::MeDayPage(QWidget* parent, const QString& emptyImage, const char* emptyTitle, const char* emptySub)
    : DNMRAlertBaseViewController(parent) {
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
  // The stretches on both sides keep the fixed-width calendar centred in a wider page.
  calendarLayout->addStretch();
  calendarLayout->addWidget(calendar_);
  calendarLayout->addStretch();
  connect(calendar_, &DNMRCalendarView::selectedDateDidChanged, this, [this] {
    getData();
    updateDateTitleLabel();
  });
  layout->addWidget(calendarView);

  titleRow_ = new QWidget(this);
  titleRow_->setFixedHeight(44);
  titleLayout_ = new QHBoxLayout(titleRow_);
  titleLayout_->setContentsMargins(24, 4, 20, 4);
  dateTitleLabel_ = new QLabel(titleRow_);
  dateTitleLabel_->setFont(DefaultStyle::systemFont(17, true));
  QPalette titlePalette = dateTitleLabel_->palette();
  titlePalette.setColor(QPalette::WindowText, hex(DNMR_HEX_MAIN_TEXT));
  dateTitleLabel_->setPalette(titlePalette);
  // iconButton parents its button to titleRow_, so the row must exist by now. It does not add the
  // button to the layout; that is left to the caller.
  refreshBtn_ = iconButton("icon_me_refresh", "Refresh");
  connect(refreshBtn_, &QAbstractButton::clicked, this, &MeDayPage::onRefreshBtn);
  titleLayout_->addWidget(dateTitleLabel_, 1);
  titleLayout_->addWidget(refreshBtn_);
  layout->addWidget(titleRow_);

  auto* listArea = new QWidget(this);
  auto* stack = new QStackedLayout(listArea);
  // StackAll displays both widgets at once. The list is added first, which makes it the current
  // and upper one, and its transparent background is there to let the empty view under it show
  // through.
  stack->setStackingMode(QStackedLayout::StackAll);
  tableView_ = new ReminderListView(listArea);
  tableView_->setStyleSheet(QStringLiteral("background: transparent;"));
  tableView_->rowCount = [this] { return static_cast<int>(dayOfMessages_.size()); };
  emptyContentView_ = mepages::makeEmptyView(listArea, palette, emptyImage, text(emptyTitle), text(emptySub));
  stack->addWidget(tableView_);
  stack->addWidget(emptyContentView_);
  layout->addWidget(listArea, 1);

  updateDateTitleLabel();
}

// The menu may already be gone, in which case the QPointer is null. deleteLater puts the deletion
// off to the event loop, so a menu still handling an event is not destroyed under it.
MeDayPage::~MeDayPage() {
  if (entryMenu_) entryMenu_->deleteLater();
}

CursorButton* MeDayPage::iconButton(const char* icon, const char* tip) {
  auto* button = new CursorButton(titleRow_);
  button->setFixedSize(28, 28);
  button->setIcon(QIcon(StyleUtil::getPixmapByName(QString::fromLatin1(icon), 40, hex(DNMR_HEX_SECONDARY_TEXT))));
  button->setIconSize(QSize(20, 20));
  button->setFlat(true);
  button->setToolTip(text(tip));
  return button;
}

// Spontaneous show events, such as a window being restored from minimised, reload the page too.
void MeDayPage::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  getMonthOverView();
  getData();
}

// Keeps the raw seconds for monthOverView() and hands the calendar dates in local time. The cast
// drops fractions: 86400.9 becomes 86400.
void MeDayPage::showMonthOverView(const QList<double>& days) {
  monthOverView_ = days;
  QList<QDateTime> dates;
  for (double day : days) dates.append(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(day)));
  calendar_->setMonthOverView(dates);
}

// The rows are replaced before reloadData because rowCount reads dayOfMessages_ at the time it is
// called.
void MeDayPage::processData(const Records& records) {
  dayOfMessages_ = BVMeChatroomUIModel::group(records);
  emptyContentView_->setVisible(dayOfMessages_.empty());
  tableView_->reloadData();
}

void MeDayPage::updateDateTitleLabel() {
  dateTitleLabel_->setText(calendar_->getSelectedDate().toString(QStringLiteral("yyyy/MM/dd")));
}
