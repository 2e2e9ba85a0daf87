/*
 * Lets the user pick a reminder delay, or a duration with an interval, and reports the choice as
 * an interval in milliseconds and a count. Showing the widget builds its controls once; after that
 * the type decides which of two panels sits in the content view. A click on a selection box opens
 * a menu, whose chosen title is looked up in the label list and stored as an index. Done reads the
 * value at the same index, so each label list has to keep the order of its value list. Done,
 * Cancel and the custom entry only emit signals; nothing here closes the widget.
 */
#include "ui/reminders/ReminderSelectionViewController.h"

#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/TextKeys.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kFontSize = 15;
constexpr int kBoxHeight = 36;
constexpr int kBoxRadius = 6;
constexpr int kChevronSide = 16;
constexpr int kSheetWidth = 360;
constexpr int kMargin = 20;
constexpr int kButtonWidth = 108;
constexpr int kButtonHeight = 40;
constexpr int kButtonBarHeight = 72;
constexpr int kBorderedStyle = 1;
constexpr int kGradientStyle = 2;
constexpr qint64 kMinuteMs = 60000;
constexpr qint64 kSecondMs = 1000;

const QString kMinutesKey = QStringLiteral("%@ minutes");
const QString kHoursKey = QStringLiteral("%@ hours");
const QString kHourUnitKey = QStringLiteral("msg_time_unit_hour");
const QString kLaterKey = QStringLiteral("reminder_later");
const QString kCustomKey = QStringLiteral("custom");
const QString kDurationKey = QStringLiteral("Duration");
const QString kIntervalKey = QStringLiteral("Reminder Interval");
const QString& kDoneKey = foundation::textkey::kDone;
const QString& kCancelKey = foundation::textkey::kCancel;
const QString kChevron = QStringLiteral("icon_chevron_down_secondary_regular_16_light");

QString text(const QString& key) {
  return foundation::localized(key);
}

// A "%@ minutes"-style text in the plural form of the count.
QString counted(const QString& key, qint64 count) {
  return foundation::shownFormat(foundation::localizedPlural(key, count), QString::number(count));
}

QFont systemFont() {
  QFont font;
  font.setPointSize(kFontSize);
  return font;
}

QLabel* titleLabel(const QString& key, QWidget* parent) {
  auto* label = new QLabel(text(key), parent);
  label->setFont(systemFont());
  label->setStyleSheet(QStringLiteral("color: #" DNMR_HEX_MAIN_TEXT ";"));
  return label;
}

// A rounded box showing the chosen entry, with a chevron; the whole box is the button.
QWidget* selectionBox(QWidget* parent, QLabel** label, CursorButton** button) {
  // The box is returned to be placed in a layout; its label and button come back through the two
  // out parameters, which must not be null, and both are children of the box.
  auto* box = new foundation::LayerView(parent);
  box->setLayerBackgroundColor(palette::softFill());
  box->setLayerCornerRadius(kBoxRadius);
  box->setFixedHeight(kBoxHeight);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(12, 0, 10, 0);
  auto* shown = new QLabel(box);
  shown->setFont(systemFont());
  shown->setStyleSheet(QStringLiteral("color: #" DNMR_HEX_MUTED_TEXT ";"));
  auto* chevron = new QLabel(box);
  chevron->setPixmap(StyleUtil::getPixmapByName(kChevron, kChevronSide, palette::mutedText()));
  chevron->setFixedSize(kChevronSide, kChevronSide);
  row->addWidget(shown, 1);
  row->addWidget(chevron);
  // Over the label and the chevron, transparent: a click anywhere on the box opens the list.
  auto* over = new CursorButton(box);
  over->initialize();
  over->setFlat(true);
  over->setCursor(Qt::PointingHandCursor);
  over->setAutoDefault(false);
  // The button is in no layout, so its size is set by hand; the box has not been laid out yet, and
  // CoverFilter corrects the size on later resizes.
  over->setGeometry(box->rect());
  *label = shown;
  *button = over;
  return box;
}

// Keeps a covering button the size of its box.
class CoverFilter : public QObject {
 public:
  CoverFilter(QWidget* box, QWidget* cover) : QObject(box), cover_(cover) { box->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      cover_->setGeometry(static_cast<QWidget*>(watched)->rect());
      cover_->raise();
    }
    // False lets the box handle its own resize as well.
    return false;
  }

 private:
  QWidget* cover_;
};

}  // namespace

// Minutes. viewDidLoad writes the matching labels by hand, so a value added, removed or moved here
// needs the same change there: index 1 is 60 here and one hour there.
const QList<qint64>& ReminderSelectionViewController::durationValues() {
  static const QList<qint64> values{30, 60, 120, 180};
  return values;
}

// Minutes. Each value divides every duration without remainder, which keeps the whole-number
// division in onDoneBtn exact: 30 / 10 is 3 reminders. A value such as 7 would lose the rest.
const QList<qint64>& ReminderSelectionViewController::frequencyValues() {
  static const QList<qint64> values{1, 5, 10};
  return values;
}

// Seconds, from 300 (5 minutes) to 43200 (12 hours). The label list made from it has one entry
// more, for the custom choice, so index 7 is valid as a label but not here.
const QList<qint64>& ReminderSelectionViewController::remindMeValues() {
  static const QList<qint64> values{300, 900, 3600, 7200, 10800, 21600, 43200};
  return values;
}

ReminderSelectionViewController::ReminderSelectionViewController(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ReminderSelectionViewController"));
}

ReminderSelectionViewController::~ReminderSelectionViewController() {
  if (menu_) menu_->deleteLater();
}

// show() ends up here too, so the controls exist before the widget becomes visible and appear
// together with it. Hiding builds nothing.
void ReminderSelectionViewController::setVisible(bool visible) {
  if (visible) loadView();
  QWidget::setVisible(visible);
}

QSize ReminderSelectionViewController::sizeHint() const {
  return {kSheetWidth, QWidget::sizeHint().height()};
}

void ReminderSelectionViewController::loadView() {
  if (loaded_) return;
  // Set before building, because updateSelectionLabels, called from viewDidLoad, returns early
  // while it is false and the boxes would stay blank.
  loaded_ = true;
  setupUi();
  viewDidLoad();
}

void ReminderSelectionViewController::setupUi() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  selectionContentView_ = new QWidget(this);
  auto* content = new QVBoxLayout(selectionContentView_);
  content->setContentsMargins(0, 0, 0, 0);
  column->addWidget(selectionContentView_, 1);

  // Remind me: one list of delays.
  remindMeContentView_ = new QWidget(this);
  auto* me = new QVBoxLayout(remindMeContentView_);
  me->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  // The controls stay in the middle of a window taller than they are.
  me->addStretch(1);
  me->addWidget(selectionBox(remindMeContentView_, &remindMeSelectionLabel_, &remindMeSelectionBtn_));
  me->addStretch(1);

  // Remind others: how long, and how often.
  remindOthersContentView_ = new QWidget(this);
  auto* others = new QGridLayout(remindOthersContentView_);
  others->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  others->setHorizontalSpacing(12);
  others->setVerticalSpacing(12);
  durationLabel_ = titleLabel(kDurationKey, remindOthersContentView_);
  frequencyLabel_ = titleLabel(kIntervalKey, remindOthersContentView_);
  others->addWidget(durationLabel_, 1, 0);
  others->addWidget(selectionBox(remindOthersContentView_, &durationSelectionLabel_, &durationSelectionBtn_), 1, 1);
  others->addWidget(frequencyLabel_, 2, 0);
  others->addWidget(selectionBox(remindOthersContentView_, &frequencySelectionLabel_, &frequencySelectionBtn_), 2, 1);
  others->setColumnStretch(1, 1);
  others->setRowStretch(0, 1);
  others->setRowStretch(3, 1);
  // Neither panel is in a layout yet. Hidden explicitly, they do not appear along with the sheet
  // until showPanelOfType picks one.
  for (QWidget* panel : {remindMeContentView_, remindOthersContentView_}) panel->hide();

  buttonView_ = new foundation::LayerView(this);
  static_cast<foundation::LayerView*>(buttonView_)->setLayerBackgroundColor(QColor(Qt::white));
  buttonView_->setFixedHeight(kButtonBarHeight);
  auto* bar = new QHBoxLayout(buttonView_);
  bar->setContentsMargins(kMargin, 0, kMargin, 0);
  bar->setSpacing(kMargin);
  cancelBtn_ = new BVStyleButton(buttonView_);
  doneBtn_ = new BVStyleButton(buttonView_);
  bar->addStretch(1);
  for (BVStyleButton* button : {cancelBtn_, doneBtn_}) {
    button->initialize();
    button->setFixedSize(kButtonWidth, kButtonHeight);
    bar->addWidget(button);
  }
  bar->addStretch(1);
  column->addWidget(buttonView_);

  connect(remindMeSelectionBtn_, &QPushButton::clicked, this, &ReminderSelectionViewController::onRemindMeSelectionBtn);
  connect(durationSelectionBtn_, &QPushButton::clicked, this, &ReminderSelectionViewController::onDurationSelectionBtn);
  connect(frequencySelectionBtn_, &QPushButton::clicked, this,
          &ReminderSelectionViewController::onFrequencySelectionBtn);
  connect(doneBtn_, &QPushButton::clicked, this, &ReminderSelectionViewController::onDoneBtn);
  connect(cancelBtn_, &QPushButton::clicked, this, &ReminderSelectionViewController::onCancelBtn);
  for (CursorButton* cover : {remindMeSelectionBtn_, durationSelectionBtn_, frequencySelectionBtn_})
    new CoverFilter(cover->parentWidget(), cover);
}

// Fills the controls made by setupUi: labels first, then the default indices, then the texts that
// depend on both. The defaults replace indices set before loading, so a caller's own choice has to
// be set after loadView.
void ReminderSelectionViewController::viewDidLoad() {
  durationLabels_ = {counted(kMinutesKey, 30), MiscUtil::countWithUnit(1, kHourUnitKey), counted(kHoursKey, 2),
                     counted(kHoursKey, 3)};
  frequencyLabels_.clear();
  for (qint64 minutes : frequencyValues()) frequencyLabels_.append(counted(kMinutesKey, minutes));
  remindMeLabels_.clear();
  for (qint64 seconds : remindMeValues())
    remindMeLabels_.append(foundation::shownFormat(
        text(kLaterKey), MiscUtil::convertTimerStringByTimeInterval(static_cast<double>(seconds))));
  // Has to stay last: onRemindMeSelectionBtn takes the final label as the custom one, and the
  // labels before it line up with remindMeValues.
  remindMeLabels_.append(text(kCustomKey));
  durationIndex_ = 0;
  // Index 1 is 5 minutes, so an untouched remind-others panel means every 5 minutes for 30
  // minutes.
  frequencyIndex_ = 1;
  remindMeIndex_ = 0;
  updateSelectionLabels();

  auto* shadow = new QGraphicsDropShadowEffect(buttonView_);
  shadow->setColor(palette::panelShadow(0.25));
  shadow->setBlurRadius(10);
  shadow->setOffset(0, 4);
  buttonView_->setGraphicsEffect(shadow);
  doneBtn_->setupStyle(kGradientStyle, text(kDoneKey));
  cancelBtn_->setupStyle(kBorderedStyle, text(kCancelKey));
  // Applies a type set before loading, which setType could only store.
  showPanelOfType();
}

void ReminderSelectionViewController::setType(qint64 type) {
  type_ = type;
  if (loaded_) showPanelOfType();
}

// Takes both panels out first and then puts in the one for the type, so the content view never
// holds two, and calling it again with the same type gives the same result.
void ReminderSelectionViewController::showPanelOfType() {
  QLayout* layout = selectionContentView_->layout();
  for (QWidget* panel : {remindMeContentView_, remindOthersContentView_}) {
    layout->removeWidget(panel);
    panel->hide();
    // Out of the content view but still the sheet's: the panels live as long as it does.
    panel->setParent(this);
    panel->hide();
  }
  // A type other than the two constants leaves the content view empty, and onDoneBtn ignores it
  // too.
  QWidget* shown = type_ == kRemindMe       ? remindMeContentView_
                   : type_ == kRemindOthers ? remindOthersContentView_
                                            : nullptr;
  if (!shown) return;
  shown->setParent(selectionContentView_);
  layout->addWidget(shown);
  // setParent hides a widget, so it has to be shown again.
  shown->show();
}

// Takes the index unchecked: one outside the list shows an empty label, and onDoneBtn refuses it.
// The other two setters work the same way.
void ReminderSelectionViewController::setDurationIndex(int index) {
  durationIndex_ = index;
  updateSelectionLabels();
}

void ReminderSelectionViewController::setFrequencyIndex(int index) {
  frequencyIndex_ = index;
  updateSelectionLabels();
}

void ReminderSelectionViewController::setRemindMeIndex(int index) {
  remindMeIndex_ = index;
  updateSelectionLabels();
}

void ReminderSelectionViewController::updateSelectionLabels() {
  if (!loaded_) return;
  remindMeSelectionLabel_->setText(remindMeLabels_.value(remindMeIndex_));
  durationSelectionLabel_->setText(durationLabels_.value(durationIndex_));
  frequencySelectionLabel_->setText(frequencyLabels_.value(frequencyIndex_));
}

// ---- lists ----

void ReminderSelectionViewController::popUp(const QStringList& labels, int checked,
                                            void (ReminderSelectionViewController::*choose)(const QString&),
                                            int customAt) {
  if (menu_) menu_->deleteLater();
  auto* menu = new QMenu(this);
  // The menu deletes itself on closing, and menu_, a QPointer, then turns null.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (int i = 0; i < labels.size(); ++i) {
    QAction* item = menu->addAction(labels.at(i));
    if (i == customAt) {
      connect(item, &QAction::triggered, this, &ReminderSelectionViewController::selectCustom);
      // Skips the check mark and the choose call, so picking this item leaves the current index as
      // it was.
      continue;
    }
    item->setCheckable(true);
    item->setChecked(i == checked);
    const QString title = labels.at(i);
    // popup() returns at once, so the choice arrives later through this lambda; it holds its own
    // copies of the title and the method pointer.
    connect(item, &QAction::triggered, this, [this, choose, title] { (this->*choose)(title); });
  }
  menu_ = menu;
  menu->popup(QCursor::pos());
}

void ReminderSelectionViewController::onDurationSelectionBtn() {
  popUp(durationLabels_, durationIndex_, &ReminderSelectionViewController::selectDuration, -1);
}

void ReminderSelectionViewController::onFrequencySelectionBtn() {
  popUp(frequencyLabels_, frequencyIndex_, &ReminderSelectionViewController::selectFrequency, -1);
}

void ReminderSelectionViewController::onRemindMeSelectionBtn() {
  // With 7 delays there are 8 labels, so the custom item is at 8 - 1 = 7.
  popUp(remindMeLabels_, remindMeIndex_, &ReminderSelectionViewController::selectRemindMe,
        static_cast<int>(remindMeLabels_.size()) - 1);
}

// Goes back from title to position; a title not in the list gives -1 and changes nothing, and of
// two equal titles the first would win.
void ReminderSelectionViewController::selectDuration(const QString& title) {
  const int index = static_cast<int>(durationLabels_.indexOf(title));
  if (index >= 0) setDurationIndex(index);
}

void ReminderSelectionViewController::selectFrequency(const QString& title) {
  const int index = static_cast<int>(frequencyLabels_.indexOf(title));
  if (index >= 0) setFrequencyIndex(index);
}

void ReminderSelectionViewController::selectRemindMe(const QString& title) {
  const int index = static_cast<int>(remindMeLabels_.indexOf(title));
  // "custom" has no value: it acts only through selectCustom.
  if (index >= 0 && index < remindMeValues().size()) setRemindMeIndex(index);
}

void ReminderSelectionViewController::selectCustom() {
  Q_EMIT selectionViewCustomClicked();
}

// ---- Done and Cancel ----

void ReminderSelectionViewController::onDoneBtn() {
  if (!selectChat_) return;
  qint64 interval = 0;
  qint64 count = 0;
  if (type_ == kRemindOthers) {
    if (durationIndex_ < 0 || durationIndex_ >= durationValues().size() || frequencyIndex_ < 0 ||
        frequencyIndex_ >= frequencyValues().size())
      return;
    // With the default indices, 5 * 60000 = 300000 ms, and 30 * 60000 / 300000 = 6 reminders.
    interval = frequencyValues().at(frequencyIndex_) * kMinuteMs;
    if (interval > 0) count = durationValues().at(durationIndex_) * kMinuteMs / interval;
  } else if (type_ == kRemindMe) {
    if (remindMeIndex_ < 0 || remindMeIndex_ >= remindMeValues().size()) return;
    // Index 2 gives 3600 * 1000 = 3600000 ms, one reminder after an hour.
    interval = remindMeValues().at(remindMeIndex_) * kSecondMs;
    count = 1;
  } else {
    return;
  }
  if (interval <= 0 || count <= 0) return;
  // The first argument is the interval in milliseconds and the second the number of reminders; the
  // signal declares them as duration and frequency.
  Q_EMIT selectionViewDoneClicked(interval, count);
}

void ReminderSelectionViewController::onCancelBtn() {
  Q_EMIT selectionViewCancelClicked();
}
