/*
 * Builds the calendar's widgets once and then reuses them. The constructor runs setupUI, which
 * makes the header, the day cells and the picker cells, then setupData, which needs those widgets
 * to show today. The arrows and the Today button change the month through setCalendarDate, which
 * stores the date, refreshes the header, has reloadData refill the grid and then signals;
 * setSelectedDate does the same for the selection but leaves the header alone. Geometry is kept
 * apart from content: layoutViews runs on a resize, layoutTitle also when the header's texts
 * change.
 */
#include "ui/calendar/DNMRCalendarView.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "core/foundation/BundleEx.h"
#include "ui/calendar/CalendarDateItem.h"
#include "ui/calendar/CalendarHeaderItem.h"
#include "ui/calendar/CalendarLooks.h"
#include "ui/calendar/CalendarRules.h"
#include "ui/calendar/CalendarTexts.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/WidgetColors.h"

namespace {
constexpr int kColumns = 7;
constexpr int kMostRows = 6;
constexpr int kHeaderHeight = 48;
constexpr int kBottomMargin = 8;
constexpr int kGridWidth = kColumns * calendarlooks::kDaySide;
// Seven columns of 40 make 280; the extra 60 becomes a margin of 30 on each side, as layoutViews
// centres the grid.
constexpr int kWidth = kGridWidth + 60;
// The row added to the six weeks holds the weekday titles: 48 + 7 * 40 + 8 = 336.
constexpr int kHeight = kHeaderHeight + (kMostRows + 1) * calendarlooks::kDaySide + kBottomMargin;
constexpr int kArrowSide = 24;
constexpr int kArrowIcon = 20;
constexpr int kTodayHeight = 24;
constexpr int kTitleGap = 6;
constexpr int kYearsShown = 16;
constexpr int kYearsBefore = 8;

// An arrow drawn as a chevron, crisp at any scale; grey while the month it leads to is closed.
class ArrowButton : public CursorButton {
 public:
  ArrowButton(QWidget* parent, bool pointsLeft) : CursorButton(parent), pointsLeft_(pointsLeft) {}

 protected:
  void drawRect(QPainter& painter) override {
    const QPointF centre = QRectF(rect()).center();
    const qreal half = kArrowIcon * 0.275;
    // The sign of depth mirrors the chevron: half is 5.5, so the left arrow's tip lies 2.75 left
    // of the centre and the right arrow's 2.75 right of it.
    const qreal depth = pointsLeft_ ? half : -half;
    QPainterPath chevron;
    chevron.moveTo(centre + QPointF(depth / 2, -half));
    chevron.lineTo(centre + QPointF(-depth / 2, 0));
    chevron.lineTo(centre + QPointF(depth / 2, half));
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(isEnabled() ? palette::mainText() : palette::secondaryText(0.5), 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPath(chevron);
  }

 private:
  bool pointsLeft_;
};

// A button showing a bold label, the label's size.
CursorButton* titleButton(QWidget* parent, QLabel*& label) {
  auto* button = new CursorButton(parent);
  label = new QLabel(button);
  label->setTextFormat(Qt::PlainText);
  // The label covers the whole button, so the mouse has to pass through it for the button to get
  // the clicks.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont bold = label->font();
  bold.setPixelSize(calendarlooks::kTitleFontSize);
  bold.setBold(true);
  label->setFont(bold);
  QPalette colors = label->palette();
  colors.setColor(QPalette::WindowText, palette::mainText());
  label->setPalette(colors);
  return button;
}

// The locale's short weekday names when every one fits a cell, else its narrow ones, so that
// the titles share one form. Monday is 1.
QStringList weekdayTitles(const QLocale& locale, int firstWeekday, const QFont& font) {
  QStringList titles;
  bool fit = true;
  for (int i = 0; i < 7; ++i) {
    // Counts from the first weekday and wraps after Sunday: with 7 first, i = 0, 1, 2 give days 7,
    // 1, 2.
    titles << locale.standaloneDayName((firstWeekday - 1 + i) % 7 + 1, QLocale::ShortFormat);
    fit = fit && QFontMetrics(font).horizontalAdvance(titles.last()) <= calendarlooks::kDaySide - 4;
  }
  if (fit) return titles;
  titles.clear();
  for (int i = 0; i < 7; ++i) titles << locale.standaloneDayName((firstWeekday - 1 + i) % 7 + 1, QLocale::NarrowFormat);
  return titles;
}
}  // namespace

DNMRCalendarView::DNMRCalendarView(QWidget* parent) : QWidget(parent) {
  setupUI();
  setupData();
  singleSelection_ = true;
}

DNMRCalendarView::~DNMRCalendarView() = default;

QSize DNMRCalendarView::preferredSize() {
  return {kWidth, kHeight};
}

QSize DNMRCalendarView::sizeHint() const {
  return preferredSize();
}

void DNMRCalendarView::setupUI() {
  widgetcolors::fillWindow(this, palette::white());
  headerView_ = new QWidget(this);
  dateTitleView_ = new QWidget(headerView_);
  monthBtn_ = titleButton(dateTitleView_, monthLabel_);
  yearBtn_ = titleButton(dateTitleView_, yearLabel_);
  leftBtn_ = new ArrowButton(headerView_, true);
  rightBtn_ = new ArrowButton(headerView_, false);
  todayButton_ = new CursorButton(headerView_);
  QFont todayFont = todayButton_->font();
  todayFont.setPixelSize(calendarlooks::kLabelFontSize);
  todayButton_->setAttributedTitle({BundleEx::localizedStringForKey(QString::fromLatin1(calendartexts::kToday)),
                                    palette::mainText(), todayFont, Qt::AlignHCenter});
  todayButton_->setLayerBorderWidth(1);
  todayButton_->setLayerBorderColor(palette::buttonBorder());
  todayButton_->setLayerCornerRadius(kTodayHeight / 2.0);
  connect(leftBtn_, &QAbstractButton::clicked, this, &DNMRCalendarView::onLeftBtn);
  connect(rightBtn_, &QAbstractButton::clicked, this, &DNMRCalendarView::onRightBtn);
  connect(monthBtn_, &QAbstractButton::clicked, this, &DNMRCalendarView::onMonthBtn);
  connect(yearBtn_, &QAbstractButton::clicked, this, &DNMRCalendarView::onYearBtn);
  connect(todayButton_, &QAbstractButton::clicked, this, &DNMRCalendarView::onTodayBtn);

  collectionView_ = new QWidget(this);
  for (int i = 0; i < kColumns; ++i) headerItems_.append(new CalendarHeaderItem(collectionView_));
  // Six weeks of cells are made up front; reloadData hides the last row when a month needs only
  // 35.
  for (int i = 0; i < kColumns * kMostRows; ++i) {
    auto* item = new CalendarDateItem(collectionView_);
    connect(item, &CalendarDateItem::didItemClicked, this, &DNMRCalendarView::didItemClicked);
    dayItems_.append(item);
  }

  // Created after collectionView_, so it stacks above it, and filled with white so that the day
  // grid beneath does not show through while a picker is open.
  selectMonthYearView_ = new QWidget(this);
  widgetcolors::fillWindow(selectMonthYearView_, palette::white());
  monthYearCollectionView_ = new QWidget(selectMonthYearView_);
  for (int i = 0; i < kYearsShown; ++i) {
    auto* item = new CalendarDateItem(monthYearCollectionView_);
    connect(item, &CalendarDateItem::didItemClicked, this, &DNMRCalendarView::didItemClicked);
    pickerItems_.append(item);
  }
  selectMonthYearView_->hide();
  nowSelecting_ = 0;

  buildMonthArray();
  buildYearArray();
  resize(kWidth, kHeight);
}

void DNMRCalendarView::setupData() {
  const QLocale locale = calendarrules::inAppLocale();
  // Has to be set before setCalendarDate below, whose reloadData places the days by it.
  firstWeekday_ = calendarrules::firstWeekday();
  QFont titleFont = font();
  titleFont.setPixelSize(calendarlooks::kLabelFontSize);
  headerArray_ = weekdayTitles(locale, firstWeekday_, titleFont);
  for (int i = 0; i < kColumns; ++i) headerItems_[i]->setStr(headerArray_[i]);
  const QDateTime today = calendarrules::midnight(QDate::currentDate());
  setCalendarDate(today);
  setSelectedDate(today);
}

void DNMRCalendarView::buildMonthArray() {
  const QLocale locale = calendarrules::inAppLocale();
  const QDate shown = calendarDate_.isValid() ? calendarDate_.date() : QDate::currentDate();
  monthArray_.clear();
  for (int month = 1; month <= 12; ++month) {
    // Closed months are left out, so a position in the list is not the month number: with a
    // minimum in March of the shown year, March comes first.
    if (checkMonthAvailable(QDate(shown.year(), month, 1)))
      monthArray_ << locale.standaloneMonthName(month, QLocale::LongFormat);
  }
}

void DNMRCalendarView::buildYearArray() {
  // With no minimum the list starts eight years back: in 2024 its 16 years run from 2016 to 2031.
  // With one, it starts at the minimum's year.
  const QDate start = minDate_ ? minDate_->date() : QDate::currentDate().addYears(-kYearsBefore);
  yearArray_.clear();
  for (int i = 0; i < kYearsShown; ++i) {
    const QDate year = start.addYears(i);
    if (!checkMonthAvailable(year)) break;
    const QString text = QString::number(year.year());
    if (!yearArray_.contains(text)) yearArray_ << text;
  }
}

void DNMRCalendarView::setCalendarDate(const QDateTime& date) {
  if (!date.isValid()) return;
  QDateTime shown = date;
  // Limits count by month here, so 5 March passes a minimum of 10 March. With limits of 10 March
  // and 20 June, 5 January becomes 10 March; a date equally far from both becomes the maximum.
  if (!checkMonthAvailable(date.date()) && minDate_ && maxDate_) {
    const qint64 toMin = std::abs(date.msecsTo(*minDate_));
    const qint64 toMax = std::abs(date.msecsTo(*maxDate_));
    shown = toMin < toMax ? *minDate_ : *maxDate_;
  }
  calendarDate_ = shown;
  refreshHeader();
  reloadData();
  // Sent last, so a slot reads the new month from getCalendarDate. It goes out even when the date
  // is unchanged, so a slot that calls setCalendarDate without a condition would recurse.
  Q_EMIT calendarDateDidChanged();
}

void DNMRCalendarView::setSelectedDate(const QDateTime& date) {
  if (!date.isValid()) return;
  // Stored without a test against the limits; didDayClicked makes that test before it calls. A
  // time of day is kept, but the grid marks the selection by its day alone.
  selectedDate_ = date;
  reloadData();
  Q_EMIT selectedDateDidChanged();
}

void DNMRCalendarView::setMonthOverView(const std::optional<QList<QDateTime>>& days) {
  monthOverView_ = days;
  if (days) reloadData();
}

void DNMRCalendarView::setMinDate(const std::optional<QDateTime>& date) {
  minDate_ = date;
  refreshHeader();
}

void DNMRCalendarView::setMaxDate(const std::optional<QDateTime>& date) {
  maxDate_ = date;
  refreshHeader();
}

bool DNMRCalendarView::canBackToToday() const {
  const QDate today = QDate::currentDate();
  const QDate shown = calendarDate_.date();
  if (shown.year() != today.year() || shown.month() != today.month()) return true;
  return selectedDate_.date() != today;
}

QDateTime DNMRCalendarView::getCustomDateFromDate(const QDateTime& date, int afterMonths) {
  return date.addMonths(afterMonths);
}

bool DNMRCalendarView::checkDateAvailable(const QDate& day) const {
  return calendarrules::dayAvailable(day, minDate_, maxDate_);
}

bool DNMRCalendarView::checkMonthAvailable(const QDate& inMonth) const {
  return calendarrules::monthAvailable(inMonth, minDate_, maxDate_);
}

void DNMRCalendarView::changeMonth(int n) {
  // The shortened day is stored, so it carries over to later steps: 31 January 2023 gives 28
  // February and then 28 March, not 31 March.
  setCalendarDate(getCustomDateFromDate(calendarDate_, n));
}

void DNMRCalendarView::onLeftBtn() {
  changeMonth(-1);
}

void DNMRCalendarView::onRightBtn() {
  changeMonth(1);
}

void DNMRCalendarView::onTodayBtn() {
  const QDateTime now = QDateTime::currentDateTime();
  // Selecting first means that selectedDateDidChanged goes out while the old month is still shown;
  // calendarDateDidChanged follows once both dates are new.
  setSelectedDate(now);
  setCalendarDate(now);
}

void DNMRCalendarView::refreshHeader() {
  if (!calendarDate_.isValid()) return;
  const QDate shown = calendarDate_.date();
  monthLabel_->setText(calendarrules::inAppLocale().standaloneMonthName(shown.month(), QLocale::LongFormat));
  yearLabel_->setText(QString::number(shown.year()));
  // With a minimum of 20 March, the left arrow still works in April and is closed in March.
  leftBtn_->setEnabled(checkMonthAvailable(shown.addMonths(-1)));
  rightBtn_->setEnabled(checkMonthAvailable(shown.addMonths(1)));
  layoutTitle();
}

void DNMRCalendarView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutViews();
}

void DNMRCalendarView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // reloadData asks for the current date each time, so this also moves the today mark if the day
  // changed while the view was hidden.
  reloadData();
}

void DNMRCalendarView::layoutViews() {
  const int left = std::max(0, (width() - kGridWidth) / 2);
  headerView_->setGeometry(0, 0, width(), kHeaderHeight);
  const int buttonTop = (kHeaderHeight - kArrowSide) / 2;
  const int right = left + kGridWidth;
  const QFontMetrics todayMetrics(todayButton_->attributedTitle()->font.value_or(todayButton_->font()));
  const int todayWidth = todayMetrics.horizontalAdvance(todayButton_->attributedTitle()->text) + 24;
  // Placed from right to left, since each button takes its x from the one before: at width 340 the
  // right arrow spans 286 to 310 and the Today button ends at 282.
  rightBtn_->setGeometry(right - kArrowSide, buttonTop, kArrowSide, kArrowSide);
  todayButton_->setGeometry(rightBtn_->x() - 4 - todayWidth, (kHeaderHeight - kTodayHeight) / 2, todayWidth,
                            kTodayHeight);
  leftBtn_->setGeometry(todayButton_->x() - 4 - kArrowSide, buttonTop, kArrowSide, kArrowSide);
  layoutTitle();

  collectionView_->setGeometry(left, kHeaderHeight, kGridWidth, (kMostRows + 1) * calendarlooks::kDaySide);
  const int side = calendarlooks::kDaySide;
  for (int i = 0; i < headerItems_.size(); ++i) headerItems_[i]->setGeometry(i * side, 0, side, side);
  // The + 1 skips the row of weekday titles: cell 10 is in column 3 of the second week, at x 120
  // and y 80.
  for (int i = 0; i < dayItems_.size(); ++i)
    dayItems_[i]->setGeometry((i % kColumns) * side, (i / kColumns + 1) * side, side, side);
  selectMonthYearView_->setGeometry(0, kHeaderHeight, width(), height() - kHeaderHeight);
  layoutPicker();
}

void DNMRCalendarView::layoutTitle() {
  const int left = std::max(0, (width() - kGridWidth) / 2);
  // This can run before the buttons are placed, when setupData first fills the header; the lower
  // bound of 0 then stops the width from going negative.
  const int room = std::max(0, leftBtn_->x() - 8 - left);
  const QFontMetrics metrics(monthLabel_->font());
  const int yearWidth = metrics.horizontalAdvance(yearLabel_->text()) + 2;
  // The year gets its full width first, and the month is cut to what is left over.
  const int monthWidth =
      std::min(metrics.horizontalAdvance(monthLabel_->text()) + 2, std::max(0, room - yearWidth - kTitleGap));
  dateTitleView_->setGeometry(left + 4, 0, room, kHeaderHeight);
  monthBtn_->setGeometry(0, 0, monthWidth, kHeaderHeight);
  monthLabel_->setGeometry(0, 0, monthWidth, kHeaderHeight);
  yearBtn_->setGeometry(monthWidth + kTitleGap, 0, yearWidth, kHeaderHeight);
  yearLabel_->setGeometry(0, 0, yearWidth, kHeaderHeight);
}

QList<CalendarHeaderItem*> DNMRCalendarView::headerItems() const {
  return headerItems_;
}

QList<CalendarDateItem*> DNMRCalendarView::dayItems() const {
  return dayItems_.mid(0, shownDays_);
}

QList<CalendarDateItem*> DNMRCalendarView::pickerItems() const {
  return pickerItems_.mid(0, shownPickerItems_);
}
