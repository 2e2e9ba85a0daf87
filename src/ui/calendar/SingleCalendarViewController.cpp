/*
 * Lays out a month calendar above a Cancel and a Done button and turns the buttons into signals.
 * Settings are held here until the first show event runs loadView(), which puts the calendar in
 * its place and hands them over. The two date setters do not wait: they go through calendar(),
 * which makes the widget on demand, so it may exist before the view is loaded. Closing the window
 * is left to whoever listens to the signals.
 */
#include "ui/calendar/SingleCalendarViewController.h"

#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "ui/calendar/CalendarTexts.h"
#include "ui/calendar/DNMRCalendarView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RoundedGradientButton.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

namespace {
constexpr int kButtonHeight = 32;
constexpr int kButtonWidth = 120;
constexpr int kButtonGap = 16;
constexpr int kMargin = 16;
constexpr int kButtonFont = 14;

constexpr qreal kCornerRadius = 8;

CursorButton* popupButton(QWidget* parent, const QString& key, const QColor& background) {
  // The gradient keeps to the rounded corners of the button's layer.
  auto* button = new RoundedGradientButton(parent);
  QFont font = button->font();
  font.setPixelSize(kButtonFont);
  button->setAttributedTitle({BundleEx::localizedStringForKey(key), palette::white(), font, Qt::AlignHCenter});
  button->setLayerBackgroundColor(background);
  button->setLayerCornerRadius(kCornerRadius);
  return button;
}
}  // namespace

SingleCalendarViewController::SingleCalendarViewController(QWidget* parent) : QWidget(parent) {
  setupUI();
}

SingleCalendarViewController::~SingleCalendarViewController() = default;

QSize SingleCalendarViewController::sizeHint() const {
  const QSize calendarSize = DNMRCalendarView::preferredSize();
  // The extra height is the button row plus two gaps of 16, one between calendar and buttons and
  // one below them: 32 + 2 * 16 = 64 more than the calendar. It has to follow the margins and
  // spacing in setupUI().
  return {calendarSize.width(), calendarSize.height() + kButtonHeight + 2 * kMargin};
}

DNMRCalendarView* SingleCalendarViewController::calendar() {
  if (!calendar_) {
    // Hidden until loading has given it the stored settings.
    calendar_ = new DNMRCalendarView(calendarView_);
    // A child hidden explicitly is not shown along with its parent, so it stays out of sight until
    // setupCalendar() shows it.
    calendar_->hide();
  }
  return calendar_;
}

void SingleCalendarViewController::setSelectedDate(const QDateTime& date) {
  selectedDate_ = date;
  calendar()->setSelectedDate(date);
}

void SingleCalendarViewController::setCalendarDate(const QDateTime& date) {
  calendarDate_ = date;
  calendar()->setCalendarDate(date);
}

void SingleCalendarViewController::showEvent(QShowEvent* event) {
  loadView();
  QWidget::showEvent(event);
}

void SingleCalendarViewController::loadView() {
  if (loaded_) return;
  // Set before the work, so that later showings, or a call from within setupCalendar(), do not add
  // a second layout.
  loaded_ = true;
  setupCalendar();
}

void SingleCalendarViewController::setupUI() {
  widgetcolors::fillWindow(this, palette::white());
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, kMargin);
  root->setSpacing(kMargin);
  calendarView_ = new QWidget(this);
  // The stretch gives all spare height to the calendar; the button row keeps its 32.
  root->addWidget(calendarView_, 1);
  cancelBtn_ = popupButton(this, calendartexts::kCancel, palette::buttonBorder());
  doneBtn_ = popupButton(this, calendartexts::kDone, palette::accent());
  doneBtn_->setColorArray(StyleUtil::getGradientColorArray());
  for (CursorButton* button : {cancelBtn_, doneBtn_}) button->setFixedSize(kButtonWidth, kButtonHeight);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(kButtonGap);
  buttons->addStretch(1);
  buttons->addWidget(cancelBtn_);
  buttons->addWidget(doneBtn_);
  buttons->addStretch(1);
  root->addLayout(buttons);
  connect(cancelBtn_, &QAbstractButton::clicked, this, &SingleCalendarViewController::onCancelBtn);
  connect(doneBtn_, &QAbstractButton::clicked, this, &SingleCalendarViewController::onDoneBtn);
}

void SingleCalendarViewController::setupCalendar() {
  DNMRCalendarView* view = calendar();
  auto* pin = new QVBoxLayout(calendarView_);
  pin->setContentsMargins(0, 0, 0, 0);
  pin->addWidget(view);
  calendarView_->setMinimumSize(DNMRCalendarView::preferredSize());
  if (minDate_) view->setMinDate(minDate_);
  if (maxDate_) view->setMaxDate(maxDate_);
  // The selected date is passed again, now that the limits are in. The calendar date needs no
  // second pass, as its setter has already forwarded it.
  if (selectedDate_.isValid()) view->setSelectedDate(selectedDate_);
  view->setSingleSelection(singleSelection_);
  // Shown last: it draws its grid as it shows, with every setting in.
  view->show();
}

void SingleCalendarViewController::onCancelBtn() {
  Q_EMIT singleCalendarCancelPressed();
}

void SingleCalendarViewController::onDoneBtn() {
  DNMRCalendarView* view = calendar();
  // The calendar's own mode decides, not singleSelection_, which may have been changed after
  // loading without reaching the calendar.
  if (view->singleSelection()) {
    Q_EMIT singleCalendarDonePressed(this, view->getSelectedDate());
  } else {
    Q_EMIT singleCalendarDonePressedWithMultipleDate(this, view->selectedMultipleDate());
  }
}
