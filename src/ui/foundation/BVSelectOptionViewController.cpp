/*
 * Lets the user pick a length of time from three lists and hands it on in seconds. The constructor
 * runs setupUi(), which creates the widgets and connects the buttons, and then viewDidLoad(),
 * which colours them, sets the texts and fills the lists; the second needs the widgets of the
 * first. Each unit word follows its list through a lambda connected to the list's index. Done
 * reads the three numbers back from the list texts, checks them against the minimum and emits the
 * sum.
 */
#include "ui/foundation/BVSelectOptionViewController.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>
#include <tuple>

#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/BVGradientView.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/GradientPainter.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

namespace {
constexpr int kWidth = 480;
constexpr int kHeight = 292;
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 36;
constexpr int kListWidth = 72;
constexpr int kLabelFontSize = 14;
constexpr qreal kButtonCornerRadius = 8;
// The shortest lifetime that is taken when days and hours are both 0.
constexpr int kMinimumMinutes = 30;

// The gradient view with its corners rounded: the gradient itself is trimmed to them, as the
// layer's rounded corners trim its content. Drawn as the gradient view draws, then trimmed with
// smooth edges (a clip path would leave them jagged).
class RoundedGradientView : public BVGradientView {
 public:
  using BVGradientView::BVGradientView;
  void setCornerRadius(qreal radius) {
    cornerRadius_ = radius;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const qreal ratio = devicePixelRatio();
    // The image is sized in device pixels: a 120 x 36 button at ratio 2 gets 240 x 72. With the
    // ratio set on the image, the painter below still works in widget coordinates.
    QImage plain((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    plain.setDevicePixelRatio(ratio);
    plain.fill(Qt::transparent);
    {
      // The inner block ends this painter before the image is drawn onto the widget.
      QPainter painter(&plain);
      const QRectF bounds(rect());
      layer().drawBackground(painter, bounds);
      if (colorArray() && !colorArray()->isEmpty()) {
        const qreal w = bounds.width();
        // With a height of 36, a ratio of 0 gives y = 36, the bottom edge, and a ratio of 1 gives
        // y = 0.
        const qreal h = bounds.height();
        if (fillAllColor()) painter.fillRect(bounds, colorArray()->last());
        // The ratios count up from the bottom edge; drawing coordinates run downwards.
        foundation::drawLinearGradient(painter, *colorArray(),
                                       QPointF(startWidthRatio() * w, h - startHeightRatio() * h),
                                       QPointF(widthRatio() * w, h - heightRatio() * h));
      }
      // Runs last, since it erases what is already drawn. DestinationOut removes the image
      // wherever the path is painted, here the bounds less the rounded rectangle; black counts
      // only for its opacity. Antialiasing leaves edge pixels partly transparent, which makes the
      // curve smooth.
      if (cornerRadius_ > 0) {
        QPainterPath corners;
        corners.addRect(bounds);
        QPainterPath rounded;
        rounded.addRoundedRect(bounds, cornerRadius_, cornerRadius_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.fillPath(corners.subtracted(rounded), Qt::black);
      }
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), plain);
  }

 private:
  qreal cornerRadius_ = 0;
};

// A transparent click area over a drawn button.
QPushButton* makeClickArea(QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setFlat(true);
  button->setText(QString());
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
  return button;
}

QLabel* makeLabel(QWidget* parent, const QColor& color) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignCenter);
  QFont font = label->font();
  font.setPixelSize(kLabelFontSize);
  label->setFont(font);
  // The palette is copied, changed and set back; WindowText is the role in which the label draws
  // its text.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  return label;
}

QStringList decimalTexts(int last) {
  QStringList texts;
  // The upper limit is included: a last value of 30 gives 31 texts, "0" to "30", so each index
  // equals its number.
  for (int value = 0; value <= last; ++value) texts.append(QString::number(value));
  return texts;
}

// The selected title as a decimal integer; none without a selection or for another text.
std::optional<qint64> selectedNumber(const QComboBox* list) {
  // The index is -1 while the list is empty or has nothing selected, and itemText() would then
  // have no entry to read.
  if (list->currentIndex() < 0) return std::nullopt;
  bool ok = false;
  const qint64 value = list->itemText(list->currentIndex()).toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}
}  // namespace

BVSelectOptionViewController::BVSelectOptionViewController(QWidget* parent) : QWidget(parent) {
  setupUi();
  viewDidLoad();
}

BVSelectOptionViewController::~BVSelectOptionViewController() = default;

// A preferred size only; the host window may still make the picker larger or smaller.
QSize BVSelectOptionViewController::sizeHint() const {
  return QSize(kWidth, kHeight);
}

void BVSelectOptionViewController::setupUi() {
  setObjectName(QStringLiteral("BVSelectOptionViewController"));

  daySelectionBtn_ = new QComboBox(this);
  hourSelectionBtn_ = new QComboBox(this);
  minuteSelectionBtn_ = new QComboBox(this);
  dayLabel_ = makeLabel(this, palette::mainText());
  hourLabel_ = makeLabel(this, palette::mainText());
  minuteLabel_ = makeLabel(this, palette::mainText());
  auto* lists = new QHBoxLayout;
  lists->setSpacing(8);
  const std::pair<QComboBox*, QLabel*> columns[] = {
      {daySelectionBtn_, dayLabel_}, {hourSelectionBtn_, hourLabel_}, {minuteSelectionBtn_, minuteLabel_}};
  for (const auto& [list, caption] : columns) {
    list->setFixedWidth(kListWidth);
    list->setMaxVisibleItems(12);
    // The count is 0 only for the first column, so the stretches fall between the columns and none
    // at the outer ends.
    if (lists->count() > 0) lists->addStretch(1);
    lists->addWidget(list);
    lists->addWidget(caption);
  }

  separatorLineView_ = new QWidget(this);
  separatorLineView_->setFixedHeight(1);
  widgetcolors::fillWindow(separatorLineView_, palette::selectedBackground());

  cancelView_ = new foundation::LayerView(this);
  // The label is created before the click area because later siblings lie on top. In the other
  // order the label would cover the button and keep the clicks from it.
  cancelLabel_ = makeLabel(cancelView_, palette::mainText());
  cancelBtn_ = makeClickArea(cancelView_);
  // Held in a local of the derived type first, because setCornerRadius() is not reachable through
  // the BVGradientView pointer in doneView_.
  auto* doneView = new RoundedGradientView(this);
  doneView->setCornerRadius(kButtonCornerRadius);
  doneView_ = doneView;
  doneLabel_ = makeLabel(doneView_, QColor(Qt::white));
  doneBtn_ = makeClickArea(doneView_);
  // Each click area lies over its word, filling the button.
  for (QWidget* frame : {static_cast<QWidget*>(cancelView_), static_cast<QWidget*>(doneView_)}) {
    frame->setFixedSize(kButtonWidth, kButtonHeight);
    auto* stack = new QGridLayout(frame);
    // Without margins the shared grid cell fills the whole frame, so the click area covers all 120
    // x 36 of it.
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(frame == cancelView_ ? cancelLabel_ : doneLabel_, 0, 0);
    stack->addWidget(frame == cancelView_ ? cancelBtn_ : doneBtn_, 0, 0);
  }
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(16);
  buttons->addStretch(1);
  buttons->addWidget(cancelView_);
  buttons->addWidget(doneView_);
  buttons->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 24, 32, 24);
  layout->setSpacing(20);
  // This stretch and the one after the lists share the spare height, which keeps the lists centred
  // above the separator while the buttons stay at the bottom.
  layout->addStretch(1);
  layout->addLayout(lists);
  layout->addStretch(1);
  layout->addWidget(separatorLineView_);
  layout->addLayout(buttons);

  connect(cancelBtn_, &QPushButton::clicked, this, &BVSelectOptionViewController::onCancelAction);
  connect(doneBtn_, &QPushButton::clicked, this, &BVSelectOptionViewController::onDoneAction);
}

void BVSelectOptionViewController::viewDidLoad() {
  widgetcolors::fillWindow(this, palette::windowBackground());

  doneView_->setColorArray(QList<QColor>{DefaultStyle::bubbleColorBlue1(), DefaultStyle::bubbleColorGreen4()});
  doneView_->redrawView();
  doneLabel_->setText(foundation::localized(kDoneTextKey));

  cancelLabel_->setText(foundation::localized(kCancelTextKey));
  cancelView_->setLayerCornerRadius(kButtonCornerRadius);
  cancelView_->setLayerBorderWidth(1);
  cancelView_->setLayerBorderColor(palette::buttonBorder());

  // Each unit word takes the plural form of the number chosen beside it ("1 day", "2 days").
  const std::tuple<QComboBox*, QLabel*, QString> units[] = {{daySelectionBtn_, dayLabel_, kDayTextKey},
                                                            {hourSelectionBtn_, hourLabel_, kHourTextKey},
                                                            {minuteSelectionBtn_, minuteLabel_, kMinuteTextKey}};
  for (const auto& unit : units) {
    // Named copies: clang 14 cannot capture structured bindings.
    QComboBox* const list = std::get<0>(unit);
    QLabel* const label = std::get<1>(unit);
    const QString key = std::get<2>(unit);
    // Captures copies, since the loop variables are gone by the time the signal arrives. A list
    // without a usable number counts as 0.
    const auto follow = [list, label, key] {
      label->setText(foundation::localizedPlural(key, selectedNumber(list).value_or(0)));
    };
    // The label is the context object, so the connection ends when the label is destroyed.
    connect(list, &QComboBox::currentIndexChanged, label, follow);
    // Called once by hand because the list is still empty here: the word starts in its form for 0.
    follow();
  }

  // Comes after the connections, so the move from no selection to the first entry also reaches the
  // unit words.
  fillLists();
}

void BVSelectOptionViewController::fillLists() {
  // Hours stop at 23 and minutes at 59 because the next larger unit takes over from there, so each
  // length can be chosen in just one way.
  dayOption_ = decimalTexts(30);
  hourOption_ = decimalTexts(23);
  minuteOption_ = decimalTexts(59);
  const std::pair<QComboBox*, const QStringList*> lists[] = {
      {daySelectionBtn_, &dayOption_}, {hourSelectionBtn_, &hourOption_}, {minuteSelectionBtn_, &minuteOption_}};
  for (const auto& [list, titles] : lists) {
    // Emptied first, so that filling again would replace the entries and not append a second set.
    list->clear();
    list->addItems(*titles);
    list->setCurrentIndex(0);
  }
}

void BVSelectOptionViewController::onCancelAction() {
  Q_EMIT closeSelectionOptionViewController();
}

void BVSelectOptionViewController::onDoneAction() {
  const std::optional<qint64> days = selectedNumber(daySelectionBtn_);
  const std::optional<qint64> hours = selectedNumber(hourSelectionBtn_);
  const std::optional<qint64> minutes = selectedNumber(minuteSelectionBtn_);
  // All three numbers are needed; if one is missing, neither an alert nor a signal goes out.
  if (!days || !hours || !minutes) return;
  // Minutes matter only when days and hours are both 0, as a single hour is already above the
  // minimum. 0/0/29 is refused, 0/0/30 passes as 1,800 seconds and 0/1/0 as 3,600.
  if (*days == 0 && *hours == 0 && *minutes < kMinimumMinutes) {
    // The picker only posts the request, with the text under kMsgKey, and stays open with its
    // selection unchanged so that the user can correct it.
    platform::NotificationCenter::defaultCenter().post(
        foundation::kPopupNormalAlertNotification, QVariant(),
        QVariantMap{{kMsgKey, foundation::localized(kAtLeast30MinutesTextKey)}});
    return;
  }
  // For 1 day, 2 hours and 30 minutes this is 86,400 + 7,200 + 1,800 = 95,400. The operands are
  // 64-bit, and the largest choice stays far inside that range.
  Q_EMIT feedbackSelectionTimerWithTime(*days * 86400 + *hours * 3600 + *minutes * 60);
}
