/*
 * Builds the children of a pinned-message bar once, then rearranges them whenever the form
 * changes. The constructor fixes the frame, initialize() places the children for that size, and
 * setType() picks the layout. Layouts set the bar's height first and place the children against it
 * afterwards, because a change of height moves them all. laidOutSize_ remembers the size the
 * children were last placed for, and applyResizing() moves them by the difference. The two buttons
 * are passed on as signals together with the bar.
 */
#include "ui/chat/PinMsgView.h"

#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <algorithm>

#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

const QString kIconColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
const QString kGreen = QStringLiteral(DNMR_HEX_ACCENT);
const QString kTitleColor = QStringLiteral(DNMR_HEX_INK_STRONG);
const QString kTipColor = QStringLiteral(DNMR_HEX_INK_MEDIUM);
const QString kSubTitleBGColor = QStringLiteral(DNMR_HEX_INK_LINE);
const QString kSeparatorColor = QStringLiteral(DNMR_HEX_SEPARATOR_DARK);

const QString kPinImage = QStringLiteral("pin");
const QString kArrowDownImage = QStringLiteral("icon_sign_arrowdown");
const QString kCloseImage = QStringLiteral("icon_sign_close");
const QString kArrowUpImage = QStringLiteral("icon_chatlist_arrowup");

constexpr double kIconX = 20;
constexpr double kIconSize = 24;
constexpr double kRightButtonSize = 18;
constexpr double kRightMargin = 10;
constexpr double kCountWidth = 20;
constexpr double kCountHeight = 14;
constexpr double kGapBeforeRightButton = 8;
constexpr double kSubTitleHeight = 15;
constexpr double kTitleHeight = 24;
constexpr double kTallTitleHeight = 44;
constexpr double kTipTitleHeight = 16;
constexpr double kSubTitleY = 8;
constexpr double kTitleOverSubTitle = 4;
constexpr double kTitleOverSubTitleAtBuild = 8;
constexpr double kSeparatorHeight = 1;

QFont titleFont() {
  return DefaultStyle::font16(QFont::Normal, false);
}

QFont smallFont() {
  return DefaultStyle::subFont12(QFont::Normal, false);
}

// A borderless button that draws only its image (none for the left one).
QPushButton* plainButton(QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setFlat(true);
  button->setText(QString());
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
  return button;
}

}  // namespace

PinMsgView::PinMsgView(const QRect& frame, double foldedHeight, QWidget* parent)
    : QWidget(parent), noramlHeight_(frame.height()), foldedHeight_(foldedHeight) {
  // The frame must be set before initialize(), which reads width() and height() to place the
  // children. setType() then needs the children to exist, and shrinks or grows the bar to the
  // folded height.
  setGeometry(frame);
  initialize();
  setType(kTypeFolded);
}

PinMsgView::~PinMsgView() = default;

void PinMsgView::initialize() {
  // The starting point for applyResizing(): the frames set below belong to this size, and later
  // differences are counted from it.
  laidOutSize_ = size();
  // Children never draw outside the bar: Qt clips them to their parent.
  const double barWidth = width();
  const double barHeight = height();

  icon_ = new QLabel(this);
  icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
  icon_->setAlignment(Qt::AlignCenter);
  icon_->setPixmap(StyleUtil::getPixmapByName(kPinImage, int(kIconSize), StyleUtil::colorWithHex(kIconColor)));
  setFrame(icon_, kIconX, (barHeight - kIconSize) / 2, kIconSize, kIconSize);
  // Read back from the widget, so the count and texts line up with the icon's rounded place. In a
  // bar 70 high it is (70 - 24) / 2 = 23.
  const double iconY = bottomUpFrame(icon_).y();

  countLabel_ = new PinMsgLabel(this);
  countLabel_->setTruncatesTail(false);
  countLabel_->setFont(titleFont());
  countLabel_->setTextColor(StyleUtil::colorWithHex(kGreen));
  countLabel_->setText(QString());
  setFrame(countLabel_, kIconX + kIconSize, iconY, kCountWidth, kCountHeight);

  // In a bar 400 wide the right button starts at 372 and the texts at 20 + 24 + 20 = 64, which
  // leaves them 372 - 8 - 64 = 300. titleWidthForBarWidth() repeats this sum and has to change
  // along with it.
  const double rightX = barWidth - kRightButtonSize - kRightMargin;
  const double textX = countLabel_->x() + countLabel_->width();
  const double textWidth = rightX - kGapBeforeRightButton - textX;

  subTitleBGView_ = new foundation::LayerView(this);
  subTitleBGView_->setAttribute(Qt::WA_TransparentForMouseEvents);
  subTitleBGView_->setLayerBackgroundColor(StyleUtil::colorWithHex(kSubTitleBGColor));
  subTitleBGView_->setLayerCornerRadius(8);
  setFrame(subTitleBGView_, textX, iconY, textWidth, kSubTitleHeight);

  subTitleLabel_ = new PinMsgLabel(this);
  subTitleLabel_->setFont(smallFont());
  subTitleLabel_->setTextColor(StyleUtil::colorWithHex(kGreen));
  setFrame(subTitleLabel_, textX, iconY, textWidth, kSubTitleHeight);

  titleLabel_ = new PinMsgLabel(this);
  titleLabel_->setFont(titleFont());
  titleLabel_->setTextColor(StyleUtil::colorWithHex(kTitleColor));
  setFrame(titleLabel_, textX, iconY + kSubTitleHeight + kTitleOverSubTitleAtBuild, textWidth, kTitleHeight);

  // Over the icon and the texts, so a click anywhere left of the right button lands on it.
  leftButton_ = plainButton(this);
  setFrame(leftButton_, 0, 0, rightX, barHeight);

  rightButton_ = plainButton(this);
  rightButton_->setIconSize(QSize(int(kRightButtonSize), int(kRightButtonSize)));
  setFrame(rightButton_, rightX, 0, kRightButtonSize, kRightButtonSize);

  separatorLine_ = new foundation::LayerView(this);
  separatorLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
  separatorLine_->setLayerBackgroundColor(StyleUtil::colorWithHex(kSeparatorColor));
  setFrame(separatorLine_, 0, 0, barWidth, kSeparatorHeight);

  connect(leftButton_, &QPushButton::clicked, this, [this] { onLeftButton(leftButton_); });
  connect(rightButton_, &QPushButton::clicked, this, [this] { onRightButton(rightButton_); });
}

void PinMsgView::setType(int type) {
  type_ = type;
  // The count is switched here and not in the layout functions, so calling typeFolded() or
  // typeTip() directly leaves it as it was.
  if (type == kTypeFolded) {
    typeFolded(true);
    countLabel_->show();
  } else if (type == kTypeExpanded) {
    typeFolded(false);
    countLabel_->hide();
  } else {
    typeTip();
    countLabel_->hide();
  }
}

void PinMsgView::typeFolded(bool folded) {
  // A hidden bar gets its resize event only when it is shown, so the children may still stand as
  // for an older size. They are brought up to date before their frames are read.
  applyResizing();
  layoutTitleRow();
  if (folded) {
    setBarHeight(foldedHeight_);
    setChildHeight(titleLabel_, kTitleHeight);
    setRightImage(kArrowDownImage);
  } else {
    setRightImage(kCloseImage);
    // Measured only after layoutTitleRow() has given the title this form's font and width; after
    // the tip form both would be different.
    const double needed =
        StyleUtil::heightForStringDrawing(titleLabel_->text(), titleLabel_->font(), std::max(0, titleLabel_->width()));
    // Text needing up to 24 keeps the low title and a bar of 70; anything more gets a title of 44
    // and a bar of 90, however long it is.
    const bool tall = needed > kTitleHeight;
    setChildHeight(titleLabel_, tall ? kTallTitleHeight : kTitleHeight);
    setBarHeight(tall ? kExpandedTallHeight : kExpandedHeight);
  }
  // Has to follow setBarHeight(), because resizing the bar moves the button but does not change
  // its height, and clicks would miss part of the bar.
  setChildHeight(leftButton_, height());
  setChildY(separatorLine_, 0);

  if (folded) {
    // Given the title's height, the count is centred to the same middle as the title.
    setChildHeight(countLabel_, titleLabel_->height());
    centreVertically(icon_);
    centreVertically(countLabel_);
    centreVertically(titleLabel_);
    centreVertically(rightButton_);
  } else {
    setChildY(subTitleLabel_, kSubTitleY);
    // The background belongs behind the sender line wherever the line goes.
    subTitleBGView_->setGeometry(subTitleLabel_->geometry());
    const QRectF subTitle = bottomUpFrame(subTitleLabel_);
    // Stacked from the bottom: the sender line covers 8 to 23, and the title starts at 27. A title
    // of 24 ends at 51, so the icon goes to 51 - 24 = 27 and the right button to 51 - 18 = 33,
    // both level with the title's top.
    setChildY(titleLabel_, subTitle.y() + subTitle.height() + kTitleOverSubTitle);
    const QRectF title = bottomUpFrame(titleLabel_);
    const double titleTop = title.y() + title.height();
    setChildY(icon_, titleTop - icon_->height());
    setChildY(rightButton_, titleTop - rightButton_->height());
  }
  icon_->show();
  subTitleLabel_->setVisible(!folded);
  subTitleBGView_->setVisible(!folded);
}

void PinMsgView::typeTip() {
  applyResizing();
  const QRectF title = bottomUpFrame(titleLabel_);
  // With the icon and count hidden the title starts at the icon's margin. At a width of 400 it
  // gets 372 - 8 - 20 = 344. Its y is provisional, as it is centred once the bar has its new
  // height.
  setFrame(titleLabel_, kIconX, title.y(), rightButton_->x() - kGapBeforeRightButton - kIconX, kTipTitleHeight);
  titleLabel_->setTextColor(StyleUtil::colorWithHex(kTipColor));
  titleLabel_->setFont(smallFont());
  setBarHeight(kTipHeight);
  setChildHeight(leftButton_, height());
  centreVertically(rightButton_);
  centreVertically(titleLabel_);
  setChildY(separatorLine_, 0);
  icon_->hide();
  subTitleLabel_->hide();
  subTitleBGView_->hide();
  setRightImage(kArrowUpImage);
}

double PinMsgView::titleWidthForBarWidth(double barWidth) {
  return barWidth - kRightMargin - kRightButtonSize - kGapBeforeRightButton - (kIconX + kIconSize + kCountWidth);
}

double PinMsgView::getNeedHeightByText(const QString& text, double maxWidth) {
  const double width = std::max(0.0, titleWidthForBarWidth(maxWidth));
  // Must use the font and width of the expanded layout, and the same threshold, or the row's
  // height and the bar's would differ. A bar 400 wide measures the text at 300.
  const double needed = StyleUtil::heightForStringDrawing(text, titleFont(), width);
  return needed > kTitleHeight ? kExpandedTallHeight : kExpandedHeight;
}

void PinMsgView::onLeftButton(QPushButton* button) {
  Q_EMIT pinMsgViewOnLeftButton(this, button);
}

void PinMsgView::onRightButton(QPushButton* button) {
  Q_EMIT pinMsgViewOnRightButton(this, button);
}

QRectF PinMsgView::bottomUpFrame(const QWidget* child) const {
  // In a bar 70 high, a child 15 high whose top is at 10 has its bottom edge at 70 - 10 - 15 = 45.
  const QRect frame = child->geometry();
  return QRectF(frame.x(), height() - frame.y() - frame.height(), frame.width(), frame.height());
}

void PinMsgView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyResizing();
}

void PinMsgView::setFrame(QWidget* child, double x, double y, double width, double height) {
  // Sizes are clamped at 0, since a very narrow bar gives the texts a negative width.
  const int w = std::max(0, qRound(width));
  const int h = std::max(0, qRound(height));
  child->setGeometry(qRound(x), this->height() - qRound(y) - h, w, h);
}

void PinMsgView::setChildY(QWidget* child, double y) {
  const QRectF frame = bottomUpFrame(child);
  setFrame(child, frame.x(), y, frame.width(), frame.height());
}

void PinMsgView::setChildHeight(QWidget* child, double height) {
  const QRectF frame = bottomUpFrame(child);
  setFrame(child, frame.x(), frame.y(), frame.width(), height);
}

void PinMsgView::centreVertically(QWidget* child) {
  // Works directly in Qt's coordinates, as the middle is the same counted from either edge.
  child->move(child->x(), (height() - child->height()) / 2);
}

void PinMsgView::setBarHeight(double height) {
  // For a visible bar resize() already reaches applyResizing() through the resize event; for a
  // hidden one that event comes later, so it is called here as well. A second call finds the size
  // unchanged and does nothing.
  resize(width(), std::max(0, qRound(height)));
  applyResizing();
}

void PinMsgView::applyResizing() {
  // The icon is the first child created, so without it there is nothing to move yet. Equal sizes
  // must return, or the same difference would be applied twice.
  if (!icon_ || size() == laidOutSize_) return;
  const int dw = width() - laidOutSize_.width();
  const int dh = height() - laidOutSize_.height();
  laidOutSize_ = size();
  // Adding the height difference to a top-down y keeps the distance from the bottom. From 70 to
  // 90, an icon 24 high moves from 23 to 43 and is still 23 above the bottom edge.
  for (QWidget* child : {static_cast<QWidget*>(icon_), static_cast<QWidget*>(countLabel_)})
    child->move(child->x(), child->y() + dh);
  rightButton_->move(rightButton_->x() + dw, rightButton_->y() + dh);
  for (QWidget* child : {static_cast<QWidget*>(subTitleLabel_), static_cast<QWidget*>(subTitleBGView_),
                         static_cast<QWidget*>(titleLabel_), static_cast<QWidget*>(leftButton_),
                         static_cast<QWidget*>(separatorLine_)}) {
    const QRect frame = child->geometry();
    child->setGeometry(frame.x(), frame.y() + dh, std::max(0, frame.width() + dw), frame.height());
  }
}

void PinMsgView::setRightImage(const QString& name) {
  rightButton_->setIcon(
      QIcon(StyleUtil::getPixmapByName(name, int(kRightButtonSize), StyleUtil::colorWithHex(kIconColor))));
}

void PinMsgView::layoutTitleRow() {
  titleLabel_->setTextColor(StyleUtil::colorWithHex(kTitleColor));
  titleLabel_->setFont(titleFont());
  // Starts after the count even when that is hidden, so the title keeps its left edge between the
  // folded and expanded forms.
  const double x = countLabel_->x() + countLabel_->width();
  const QRectF title = bottomUpFrame(titleLabel_);
  setFrame(titleLabel_, x, title.y(), rightButton_->x() - kGapBeforeRightButton - x, title.height());
}
