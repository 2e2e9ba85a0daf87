/*
 * Builds and drives a panel for picking a start moment, an optional repeat with an end date and a
 * notify option. Controls do not exist until loadView, which runs setupUi to create and connect
 * them and viewDidLoad to fill them; until then the setters just store their values, with loaded_
 * as the gate. Afterwards a change in a picker goes through onSelectedDateChanged, which updates
 * the end picker's bound, the summary and the validity in that order. A timer repeats the validity
 * check while the panel shows, because time passing alone can make a chosen moment too early.
 * Confirm checks once more, builds the BVScheduleSetting and emits it.
 */
#include "ui/dialogs/DNMRDatePickViewController.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "ui/dialogs/DatePickTexts.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// The least width sizeHint() asks for; long translations in the repeat row can raise it.
constexpr int kWidth = 600;
constexpr int kMargin = 24;
constexpr int kRowSpacing = 8;
constexpr int kFontSize = 15;
constexpr int kPickerHeight = 30;
constexpr int kDatePickerWidth = 130;
constexpr int kTimePickerWidth = 80;
constexpr int kCalendarButtonSide = 30;
constexpr int kCalendarImageSide = 20;
constexpr int kCheckImageSide = 20;
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 36;
constexpr int kDetailHeight = 64;
// How often the shown panel reads the clock again.
constexpr int kClockTickMs = 1000;

const QString kCalendarImage = QStringLiteral("icon_schedule_calendar");
const QString kCheckOnImage = QStringLiteral("button_control_checkbox_on");
const QString kCheckOffImage = QStringLiteral("button_control_checkbox_off");
const QString kDateFormat = QStringLiteral("yyyy/MM/dd");
const QString kTimeFormat = QStringLiteral("HH:mm");

QString text(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}
QString text(const QString& key) {
  return foundation::localized(key);
}

// Plain text keeps a translation containing markup characters from being read as rich text. The
// Maximum policy stops the label at its natural width, so the rows' stretches take the spare room;
// the wrapping labels replace that policy in setupUi.
QLabel* makeLabel(QWidget* parent, const QColor& color) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  label->setFont(DefaultStyle::systemFont(kFontSize));
  widgetcolors::setTextColor(label, color);
  return label;
}

// A picker holds a full date and time whatever it displays; the format only selects the sections
// the user sees and edits. The day and time pickers therefore each carry a part that is not shown,
// and the start has to be combined from both.
QDateTimeEdit* makePicker(QWidget* parent, const QString& format, int width) {
  auto* picker = new QDateTimeEdit(parent);
  picker->setTimeSpec(Qt::LocalTime);
  picker->setDisplayFormat(format);
  picker->setFixedSize(width, kPickerHeight);
  picker->setFont(DefaultStyle::systemFont(kFontSize));
  return picker;
}

CursorButton* makeCalendarButton(QWidget* parent) {
  auto* button = new CursorButton(parent);
  button->setFlat(true);
  // Clicking the calendar button leaves the keyboard focus where it was, for example in the picker
  // being edited.
  button->setFocusPolicy(Qt::NoFocus);
  button->setFixedSize(kCalendarButtonSide, kCalendarButtonSide);
  button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
  return button;
}

}  // namespace

// Only the clock is set up here; the control pointers stay null until loadView.
DNMRDatePickViewController::DNMRDatePickViewController(QWidget* parent)
    : QWidget(parent), clock_([] { return QDateTime::currentDateTime(); }) {
  setObjectName(QStringLiteral("DNMRDatePickViewController"));
}

DNMRDatePickViewController::~DNMRDatePickViewController() {
  // An open popup goes with the panel (its window deletes itself once closed).
  if (calendarWindowController_) calendarWindowController_->closeWindow();
}

QDateTime DNMRDatePickViewController::now() const {
  return clock_();
}

void DNMRDatePickViewController::loadView() {
  if (loaded_) return;
  setupUi();
  // Set between the two steps on purpose. During setupUi the picker slot must still return early,
  // as the controls are incomplete; viewDidLoad in turn calls setRepeatIndex and setNotifyMembers,
  // which would store their values without drawing them if this were still false.
  loaded_ = true;
  viewDidLoad();
}

void DNMRDatePickViewController::setVisible(bool visible) {
  // Loaded before showing: children made while the panel shows would stay hidden.
  if (visible) loadView();
  QWidget::setVisible(visible);
}

// Takes the largest of the base width and the two states of the repeat row. With a repeat label of
// 100 and an end label of 120, the wide menu needs 108 + 368 + 48 = 524 and the narrow one with
// its end controls 108 + 180 + 8 + 304 + 48 = 648, so 648 wins over 600.
QSize DNMRDatePickViewController::sizeHint() const {
  int width = kWidth;
  if (loaded_ && showRepeatOption_) {
    // Wide enough for the repeat row in either state, so that choosing a repeat moves nothing.
    const int label = repeatLabel_->sizeHint().width() + kRowSpacing;
    const int ends = kRowSpacing + endRepeatLabel_->sizeHint().width() + kRowSpacing + kDatePickerWidth + kRowSpacing +
                     kCalendarButtonSide;
    width = std::max({width, label + kRepeatMenuWideWidth + 2 * kMargin,
                      label + kRepeatMenuNarrowWidth + kRowSpacing + ends + 2 * kMargin});
  }
  // Only the width is computed here; the height still comes from the layout.
  return {width, QWidget::sizeHint().height()};
}

void DNMRDatePickViewController::setupUi() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  column->setSpacing(16);

  // Day with its calendar button, then the time of day.
  datePicker_ = makePicker(this, kDateFormat, kDatePickerWidth);
  startCalendarBtn_ = makeCalendarButton(this);
  timePicker_ = makePicker(this, kTimeFormat, kTimePickerWidth);
  auto* dayRow = new QHBoxLayout;
  dayRow->setSpacing(4);
  dayRow->addWidget(datePicker_);
  dayRow->addWidget(startCalendarBtn_);
  dayRow->addSpacing(16);
  dayRow->addWidget(timePicker_);
  dayRow->addStretch(1);
  column->addLayout(dayRow);

  // The repeat row: the menu, and beside it the end of the repetition.
  repeatContentView_ = new QWidget(this);
  repeatLabel_ = makeLabel(repeatContentView_, palette::mainText());
  repeatPopupBtn_ = new QComboBox(repeatContentView_);
  repeatPopupBtn_->setFixedHeight(kPickerHeight);
  repeatPopupBtn_->setFont(DefaultStyle::systemFont(kFontSize));
  endRepeatLabel_ = makeLabel(repeatContentView_, palette::mainText());
  endDatePicker_ = makePicker(repeatContentView_, kDateFormat, kDatePickerWidth);
  endCalendarBtn_ = makeCalendarButton(repeatContentView_);
  auto* repeatRow = new QHBoxLayout(repeatContentView_);
  repeatRow->setContentsMargins(0, 0, 0, 0);
  repeatRow->setSpacing(kRowSpacing);
  repeatRow->addWidget(repeatLabel_);
  repeatRow->addWidget(repeatPopupBtn_);
  repeatRow->addSpacing(kRowSpacing);
  repeatRow->addWidget(endRepeatLabel_);
  repeatRow->addWidget(endDatePicker_);
  repeatRow->addWidget(endCalendarBtn_);
  repeatRow->addStretch(1);
  column->addWidget(repeatContentView_);

  // The check option; the title-less button over the whole row takes the clicks.
  notifyMemberView_ = new QWidget(this);
  notifyMemberCheckImgView_ = new QLabel(notifyMemberView_);
  notifyMemberCheckImgView_->setFixedSize(kCheckImageSide, kCheckImageSide);
  notifyMemberLabel_ = makeLabel(notifyMemberView_, palette::mainText());
  auto* checkRow = new QHBoxLayout;
  checkRow->setContentsMargins(0, 0, 0, 0);
  checkRow->setSpacing(8);
  checkRow->addWidget(notifyMemberCheckImgView_);
  checkRow->addWidget(notifyMemberLabel_);
  checkRow->addStretch(1);
  // Created after the picture and the label, so it lies above them as a later sibling. Sharing
  // grid cell 0, 0 with their row is what puts it over them; made earlier, it would lose clicks to
  // the widgets on top.
  notifyMemberFullBtn_ = new CursorButton(notifyMemberView_);
  notifyMemberFullBtn_->setFlat(true);
  notifyMemberFullBtn_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
  auto* checkStack = new QGridLayout(notifyMemberView_);
  checkStack->setContentsMargins(0, 0, 0, 0);
  checkStack->addLayout(checkRow, 0, 0);
  checkStack->addWidget(notifyMemberFullBtn_, 0, 0);
  column->addWidget(notifyMemberView_);

  // The summary, and under it the refusal of a repeat without an end.
  detailScrollView_ = new QScrollArea(this);
  detailScrollView_->setFrameShape(QFrame::NoFrame);
  detailScrollView_->setWidgetResizable(true);
  detailScrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  detailScrollView_->setFixedHeight(kDetailHeight);
  // The text wraps to the panel's width rather than widening it.
  detailScrollView_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  detailTextView_ = makeLabel(detailScrollView_, palette::mainText());
  // Undoes the Maximum width from makeLabel, so that the summary can fill the scroll area and wrap
  // at its full width.
  detailTextView_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  detailTextView_->setWordWrap(true);
  detailTextView_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  detailScrollView_->setWidget(detailTextView_);
  column->addWidget(detailScrollView_);
  refusalLabel_ = makeLabel(this, palette::danger());
  refusalLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  refusalLabel_->setWordWrap(true);
  refusalLabel_->hide();
  column->addWidget(refusalLabel_);
  earliestLabel_ = makeLabel(this, palette::secondaryText());
  earliestLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  earliestLabel_->setWordWrap(true);
  earliestLabel_->hide();
  column->addWidget(earliestLabel_);

  // Spare height collects here, which keeps the separator and the buttons at the bottom edge.
  column->addStretch(1);
  separatorLine_ = new QWidget(this);
  separatorLine_->setFixedHeight(1);
  widgetcolors::fillWindow(separatorLine_, palette::separator());
  column->addWidget(separatorLine_);

  cancelButton_ = new BVStyleButton(this);
  confirmButton_ = new BVStyleButton(this);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(16);
  buttons->addStretch(1);
  for (BVStyleButton* button : {cancelButton_, confirmButton_}) {
    button->initialize();
    button->setFixedSize(kButtonWidth, kButtonHeight);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  column->addLayout(buttons);

  // dateTimeChanged also fires when code sets a value, so programmatic changes take the same path
  // as the user's edits. While setupUi runs the slot returns at its loaded_ test.
  for (QDateTimeEdit* picker : {datePicker_, timePicker_, endDatePicker_})
    connect(picker, &QDateTimeEdit::dateTimeChanged, this, &DNMRDatePickViewController::onSelectedDateChanged);
  // activated reports the user's choice and not setCurrentIndex, so updateRepeatRow can set the
  // menu without calling back into this slot.
  connect(repeatPopupBtn_, &QComboBox::activated, this, &DNMRDatePickViewController::onSelectRepeatBtn);
  connect(startCalendarBtn_, &QPushButton::clicked, this, &DNMRDatePickViewController::onStartCalendarBtn);
  connect(endCalendarBtn_, &QPushButton::clicked, this, &DNMRDatePickViewController::onEndCalendarBtn);
  connect(notifyMemberFullBtn_, &QPushButton::clicked, this, &DNMRDatePickViewController::onNotifyMemberFullBtn);
  connect(cancelButton_, &QPushButton::clicked, this, &DNMRDatePickViewController::onCancelButton);
  connect(confirmButton_, &QPushButton::clicked, this, &DNMRDatePickViewController::onConfirmButton);
  // The untouched default expires with its minute: the panel follows the clock while it shows.
  clockTimer_ = new QTimer(this);
  // The timer is only prepared here; showEvent starts it and hideEvent stops it.
  clockTimer_->setInterval(kClockTickMs);
  connect(clockTimer_, &QTimer::timeout, this, &DNMRDatePickViewController::refreshValidity);
}

void DNMRDatePickViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The timer is null as long as the controls have not been built.
  if (!clockTimer_) return;
  // Checked at once as well: the first tick comes a second later, and the panel may have been
  // hidden long enough for its state to be out of date.
  refreshValidity();
  clockTimer_->start();
}

void DNMRDatePickViewController::hideEvent(QHideEvent* event) {
  if (clockTimer_) clockTimer_->stop();
  QWidget::hideEvent(event);
}

void DNMRDatePickViewController::viewDidLoad() {
  // The position in this list is the repeat index: 0 none, 1 day, 2 week, 3 month.
  // onSelectRepeatBtn and onConfirmButton depend on this order, so a new entry must not shift the
  // others.
  repeatArr_ = {text(datepicktexts::kRepeatNone), text(datepicktexts::kEveryDay), text(datepicktexts::kEveryWeek),
                text(datepicktexts::kEveryMonth)};
  widgetcolors::fillWindow(this, palette::windowBackground());
  for (QDateTimeEdit* picker : {datePicker_, timePicker_, endDatePicker_})
    widgetcolors::setBackground(picker, palette::windowBackground());
  widgetcolors::setBackground(detailScrollView_, palette::windowBackground());
  widgetcolors::fillWindow(detailTextView_, palette::windowBackground());

  // Pickers start ten minutes ahead and reach 360 days further; the end picker's own bounds are
  // kept in step with the start below.
  const QDateTime base = now().addSecs(kDefaultLeadSeconds);
  endLimit_ = base.addSecs(kLimitSeconds);
  // The range comes before the value, because a picker pulls a value outside its range to the
  // nearest bound. With a minDate later than the base, the day picker therefore opens on minDate.
  datePicker_->setDateTimeRange(minDate_.value_or(base), maxDate_.value_or(endLimit_));
  datePicker_->setDateTime(base);
  timePicker_->setDateTime(base);
  timePicker_->setVisible(!hideTimePicker_);
  endDatePicker_->setDateTimeRange(base, endLimit_);

  repeatLabel_->setText(text(datepicktexts::kRepeat));
  endRepeatLabel_->setText(text(datepicktexts::kEndRepeat));
  const QPixmap calendar = StyleUtil::getPixmapByName(kCalendarImage, kCalendarImageSide);
  for (CursorButton* button : {startCalendarBtn_, endCalendarBtn_}) {
    button->setIcon(QIcon(calendar));
    button->setIconSize(QSize(kCalendarImageSide, kCalendarImageSide));
  }

  repeatPopupBtn_->clear();
  repeatPopupBtn_->addItems(repeatArr_);

  cancelButton_->setupStyle(1, text(datepicktexts::kCancel));
  confirmButton_->setupStyle(2, text(datepicktexts::kConfirm));

  updateDetailText();
  notifyMemberLabel_->setText(text(datepicktexts::kNotifyMembers));
  notifyMemberView_->setVisible(showNotifyMembers_);
  notifyMemberFullBtn_->setText(QString());
  // The end of a repeat starts at its start.
  followStartWithEnd();
  // The end picker's lower bound has just been moved, so this value is not held back by the older
  // bound. The start is read from the pickers again because minDate or maxDate may have shifted it
  // from the base.
  if (const std::optional<QDateTime> start = selectedDate()) endDatePicker_->setDateTime(*start);

  // The setters are used rather than the fields because they also draw the repeat row, the summary
  // and the check picture.
  setRepeatIndex(0);
  setNotifyMembers(true);
  refreshValidity();
}

// ---- Options ----

void DNMRDatePickViewController::setDatePickFor(qint64 purpose) {
  // The purpose affects both whether the summary shows and which moments are accepted, so a loaded
  // panel refreshes both.
  datePickFor_ = purpose;
  if (!loaded_) return;
  updateDetailText();
  refreshValidity();
}

void DNMRDatePickViewController::setShowRepeatOption(bool show) {
  showRepeatOption_ = show;
  if (loaded_) updateRepeatRow();
}

void DNMRDatePickViewController::setShowNotifyMembers(bool show) {
  showNotifyMembers_ = show;
  if (loaded_) notifyMemberView_->setVisible(show);
}

void DNMRDatePickViewController::setHideTimePicker(bool hide) {
  hideTimePicker_ = hide;
  if (loaded_) timePicker_->setVisible(!hide);
}

void DNMRDatePickViewController::setMinDate(const std::optional<QDateTime>& date) {
  minDate_ = date;
  if (loaded_ && date) datePicker_->setMinimumDateTime(*date);
}

void DNMRDatePickViewController::setMaxDate(const std::optional<QDateTime>& date) {
  maxDate_ = date;
  if (loaded_ && date) datePicker_->setMaximumDateTime(*date);
}

void DNMRDatePickViewController::setRepeatIndex(qint64 index) {
  repeatIndex_ = index;
  if (!loaded_) return;
  updateRepeatRow();
  updateDetailText();
  // Takes away a refusal whose cause is gone: no repeat is chosen, or the repeat now has an end.
  // It never raises one; that happens when the user confirms.
  if (repeatIndex_ <= 0 || selectedEndDate()) showRefusal(false);
}

void DNMRDatePickViewController::setNotifyMembers(bool notify) {
  notifyMembers_ = notify;
  if (loaded_) updateCheckImage();
}

void DNMRDatePickViewController::updateCheckImage() {
  // The name is kept beside the pixmap because notifyMemberCheckImageName() reports it.
  checkImageName_ = notifyMembers_ ? kCheckOnImage : kCheckOffImage;
  notifyMemberCheckImgView_->setPixmap(StyleUtil::getPixmapByName(checkImageName_, kCheckImageSide));
}

void DNMRDatePickViewController::updateRepeatRow() {
  repeatContentView_->setVisible(showRepeatOption_);
  const bool once = repeatIndex_ == 0;
  // The menu narrows before the end controls show and widens after they hide, so that the row
  // never asks for both at once (a window would keep the width it grew to).
  if (!once) repeatPopupBtn_->setFixedWidth(kRepeatMenuNarrowWidth);
  for (QWidget* end : {static_cast<QWidget*>(endRepeatLabel_), static_cast<QWidget*>(endDatePicker_),
                       static_cast<QWidget*>(endCalendarBtn_)})
    end->setVisible(!once);
  if (once) repeatPopupBtn_->setFixedWidth(kRepeatMenuWideWidth);
  // An index outside the menu leaves its current entry alone; the test also comes before the cast,
  // so the value fits an int.
  if (repeatIndex_ >= 0 && repeatIndex_ < repeatPopupBtn_->count())
    repeatPopupBtn_->setCurrentIndex(static_cast<int>(repeatIndex_));
}

void DNMRDatePickViewController::showRefusal(bool show) {
  refusalLabel_->setText(show ? text(datepicktexts::kRepeatNeedsEnd) : QString());
  refusalLabel_->setVisible(show);
}

QString DNMRDatePickViewController::refusalText() const {
  // isVisibleTo(this) asks whether the label would show if the panel did, so the text can be read
  // while the panel itself is hidden. The null test covers calls before loading.
  return refusalLabel_ && refusalLabel_->isVisibleTo(this) ? refusalLabel_->text() : QString();
}

// ---- Actions ----

void DNMRDatePickViewController::onSelectedDateChanged() {
  if (!loaded_) return;
  // The end picker's bound moves first, since the summary and the selectedEndDate() test below
  // read the end that results from it.
  followStartWithEnd();
  updateDetailText();
  refreshValidity();
  if (repeatIndex_ <= 0 || selectedEndDate()) showRefusal(false);
}

void DNMRDatePickViewController::onSelectRepeatBtn() {
  // Looks the shown text up in repeatArr_: the third entry gives 2. A text that is not in the list
  // gives -1 and changes nothing.
  const int index = static_cast<int>(repeatArr_.indexOf(repeatPopupBtn_->currentText()));
  if (index >= 0) setRepeatIndex(index);
}

void DNMRDatePickViewController::onStartCalendarBtn() {
  openCalendar(false);
}

void DNMRDatePickViewController::onEndCalendarBtn() {
  openCalendar(true);
}

void DNMRDatePickViewController::onNotifyMemberFullBtn() {
  // The state lives in notifyMembers_ and not in the button, which is not checkable; the setter
  // flips the picture along with it.
  setNotifyMembers(!notifyMembers_);
}

void DNMRDatePickViewController::onCancelButton() {
  storedSelectedDate_.reset();
  Q_EMIT datePickViewControllerOnCancelButton(this, cancelButton_);
}

void DNMRDatePickViewController::onConfirmButton() {
  // Checked again at the click, because the button's state dates from the last refresh and the
  // clock has moved on since, by up to about a second between ticks.
  if (!checkSelectedDateIsValid()) return;
  auto setting = std::make_shared<BVScheduleSetting>();
  const std::optional<QDateTime> end = selectedEndDate();
  // A repeat with no end would silently go out once: say so instead.
  if (repeatIndex_ >= 1 && repeatIndex_ <= 3 && !end) {
    showRefusal(true);
    return;
  }
  // Drops seconds and milliseconds, so 14:25:37.500 becomes 14:25:00.000 local time. The end needs
  // this as it comes straight from its picker, whose hidden time part may hold seconds.
  auto toMinute = [](const QDateTime& moment) {
    return QDateTime(moment.date(), QTime(moment.time().hour(), moment.time().minute()));
  };
  // The setting stores epoch seconds as a double: 1700000040000 ms becomes 1700000040.0.
  auto seconds = [](const QDateTime& moment) { return static_cast<double>(moment.toMSecsSinceEpoch()) / 1000.0; };
  // Without a repeat both fields keep the defaults of BVScheduleSetting, even though the hidden
  // end picker still holds a date.
  if (repeatIndex_ != 0 && end) {
    setting->repeatType = repeatIndex_;
    setting->selectedEndDate = seconds(toMinute(*end));
  }
  // Dereferenced without a test of its own: selectedDate() is none before loading, and by now the
  // controls exist and the validity check above has passed.
  setting->selectedStartDate = seconds(toMinute(*selectedDate()));
  Q_EMIT datePickViewControllerOnConfirmButton(this, confirmButton_, setting, notifyMembers_);
}
