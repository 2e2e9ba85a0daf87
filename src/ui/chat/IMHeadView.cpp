/*
 * Builds a header strip with a name row above a bar of notices on the left and icon buttons on the
 * right. The constructor runs setupUi, which creates and connects the widgets, and then
 * awakeFromNib, which gives them images and colours and hides the optional ones. Clicks pass
 * through small slots to the delegate, and are dropped when liveDelegate returns null. The show
 * methods for notices and removeElement end in checkShowingBottomView, which opens or closes the
 * notice bar. The event filter takes care of what the layouts do not: leading icons, the buttons
 * laid over notices, the alert icon's click and the schedule tool tip.
 */
#include "ui/chat/IMHeadView.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSpacerItem>
#include <QStyle>
#include <QSvgRenderer>
#include <QToolTip>

#include "core/foundation/BundleEx.h"
#include "platform/Format.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/ClickableTextField.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kLeftMargin = 16;
constexpr int kRightMargin = 12;
constexpr int kButtonSize = 32;
constexpr int kButtonSpacing = 8;
constexpr int kNameButtonsGap = 16;
// Below this width the gaps close up: the buttons' own padding still keeps their icons apart.
constexpr int kCompactWidth = 480;
constexpr int kCompactLeftMargin = 12;
constexpr int kCompactRightMargin = 6;
constexpr int kCompactButtonSpacing = 0;
constexpr int kCompactNameButtonsGap = 8;
constexpr int kNameIconSpacing = 6;
constexpr int kLeadingIconSize = 16;
constexpr int kMuteIconSize = 16;
constexpr int kBlockIconSize = 20;
constexpr int kRedDotSize = 8;
constexpr int kNoticeIconSize = 12;
constexpr int kNoticeSpacing = 12;
constexpr int kNameFontSize = 20;
constexpr int kNoticeFontSize = 12;

const QString kNoticeColour = QStringLiteral(DNMR_HEX_ACCENT_TEXT);
const QString kNoticeHoverColour = QStringLiteral(DNMR_HEX_ACCENT_TEXT_HOVER);
const QString kScheduleImage = QStringLiteral("icon_chat_menu_schedule");
const QString kHistoryImage = QStringLiteral("icon_sign_duedate");

// A label that cuts its single line with an ellipsis when it is given less than its width, so a
// long name gives way before any icon is squeezed, without changing its text.
template <class Label>
class ElidingLabel : public Label {
 public:
  using Label::Label;

 protected:
  // Replaces the label's own painting and draws text only. The cut is made afresh from the current
  // width on each paint, so text() still returns the whole string. visualAlignment mirrors left
  // and right for right-to-left layouts, and the single-line flag turns line breaks in the text
  // into spaces.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect area = this->contentsRect();
    const QString shown = this->fontMetrics().elidedText(this->text(), Qt::ElideRight, area.width());
    const int flags = QStyle::visualAlignment(this->layoutDirection(), this->alignment()) | Qt::TextSingleLine;
    this->style()->drawItemText(&painter, area, flags, this->palette(), this->isEnabled(), shown,
                                this->foregroundRole());
  }
};

// Label must be QLabel or a class derived from it that can be constructed from a parent widget,
// because ElidingLabel only inherits its constructors.
template <class Label>
Label* makeTextLabel(QWidget* parent, int pixelSize) {
  auto* label = new ElidingLabel<Label>(parent);
  // Names and notices come from other people and the service: never read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setFont(DefaultStyle::systemFont(pixelSize));
  label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Without an explicit minimum the layout would use the label's minimum size hint, which is the
  // full text width, and a long name could not shrink enough to be cut.
  label->setMinimumWidth(1);
  return label;
}

// Sets the colour for all three groups, so the text looks the same in an inactive window or a
// disabled widget.
void setTextColour(QLabel* label, const QString& hex) {
  QPalette palette = label->palette();
  const QColor colour = StyleUtil::colorWithHex(hex);
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::WindowText, colour);
  label->setPalette(palette);
}

// The size is fixed, so replacing or clearing the image later does not shift the neighbouring
// widgets.
QLabel* makeIcon(QWidget* parent, int size) {
  auto* icon = new QLabel(parent);
  icon->setFixedSize(size, size);
  icon->setAlignment(Qt::AlignCenter);
  return icon;
}

// The image shown at the icon's size (the named images are drawn at their own size).
void setIconImage(QLabel* icon, const QImage& image) {
  if (image.isNull()) {
    icon->setPixmap(QPixmap());
    return;
  }
  // The proportions are kept: a 32 by 24 image becomes 16 by 12 in a 16 px icon, and the label's
  // alignment centres it.
  const QSize size = icon->size();
  const QImage fitted =
      image.size() == size ? image : image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  icon->setPixmap(QPixmap::fromImage(fitted));
}

// An application image, the same in every edition, drawn straight from its SVG at the size.
QPixmap applicationImage(const QString& name, int size) {
  QSvgRenderer renderer(QStringLiteral(":/images/%1.svg").arg(name));
  // A name without a readable SVG gives a null pixmap, which leaves the icon blank at its fixed
  // size.
  if (!renderer.isValid()) return QPixmap();
  // The application-wide ratio is the highest among the screens. At ratio 2 a 20 px icon is
  // rendered on 40 by 40 pixels.
  const qreal ratio = qApp->devicePixelRatio();
  QImage image(QSize(size, size) * ratio, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, and the SVG need not cover all of them.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  // The painter has to finish with the image before the image is changed and converted.
  painter.end();
  // Set after rendering, so the drawing above works in real pixels; from here on the 40 px image
  // counts as 20 px wide.
  image.setDevicePixelRatio(ratio);
  return QPixmap::fromImage(image);
}

void styleIconButton(BoardCursorButton* button, const QString& image, const QString& hoverImage) {
  button->initialize();
  button->setFixedSize(kButtonSize, kButtonSize);
  button->setFlat(true);
  button->setCheckable(false);
  // Clicking a header button therefore leaves the keyboard focus where it was.
  button->setFocusPolicy(Qt::NoFocus);
  button->setHoverImage(StyleUtil::getImageByName(hoverImage));
  button->setUnHoverImage(StyleUtil::getImageByName(image));
}

foundation::LayerView* makeRedDot(QWidget* holder) {
  auto* dot = new foundation::LayerView(holder);
  // In the holder's coordinates: x = 32 - 8 - 2 = 22 and y = 2, so the dot keeps 2 px from the top
  // and right edges.
  dot->setGeometry(kButtonSize - kRedDotSize - 2, 2, kRedDotSize, kRedDotSize);
  // The dot lies over a corner of the button, and clicks there must still reach the button.
  dot->setAttribute(Qt::WA_TransparentForMouseEvents);
  return dot;
}

}  // namespace

IMHeadView::IMHeadView(QWidget* parent) : QWidget(parent) {
  setupUi();
  awakeFromNib();
}

IMHeadView::~IMHeadView() = default;

void IMHeadView::setupUi() {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  view_ = new foundation::LayerView(this);
  outer->addWidget(view_);

  auto* strip = new QHBoxLayout(view_);
  stripLayout_ = strip;
  strip->setContentsMargins(kLeftMargin, 0, kRightMargin, 0);
  // No automatic spacing here: the distance between name and buttons comes from nameButtonsGap_
  // alone, which fitSpacingToWidth adjusts.
  strip->setSpacing(0);

  // Left: the name row over the notice bar, centred as one block.
  auto* column = new QVBoxLayout();
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Together with the stretch added after the notices this centres the block vertically. While the
  // notice bar has height 0, the name row is centred by itself.
  column->addStretch(1);

  nameRow_ = new QWidget(view_);
  nameRowLayout_ = new QHBoxLayout(nameRow_);
  nameRowLayout_->setContentsMargins(0, 0, 0, 0);
  nameRowLayout_->setSpacing(kNameIconSpacing);
  nameLabel_ = makeTextLabel<ClickableTextField>(nameRow_, kNameFontSize);
  nameRowLayout_->addWidget(nameLabel_);
  muteImageView_ = makeIcon(nameRow_, kMuteIconSize);
  nameRowLayout_->addWidget(muteImageView_);
  blockImageview_ = makeIcon(nameRow_, kBlockIconSize);
  nameRowLayout_->addWidget(blockImageview_);
  // Takes the surplus width, so the mute and block icons stay right behind a short name.
  nameRowLayout_->addStretch(1);
  // The leading icons sit in the space the owner leaves in front of the name.
  officialIconImageView_ = makeIcon(nameRow_, kLeadingIconSize);
  alertIconImageView_ = makeIcon(nameRow_, kLeadingIconSize);
  alertIconImageView_->setCursor(Qt::PointingHandCursor);
  // The leading icons are in no layout, so eventFilter places them again each time the row is
  // resized.
  nameRow_->installEventFilter(this);
  // A plain QLabel has no click signal; eventFilter recognises the click from the mouse release.
  alertIconImageView_->installEventFilter(this);
  column->addWidget(nameRow_);

  setupNotices(column);
  column->addStretch(1);
  strip->addLayout(column, 1);
  // The strip layout owns the spacer; the pointer is kept so that its width can be changed later.
  nameButtonsGap_ = new QSpacerItem(kNameButtonsGap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  strip->addSpacerItem(nameButtonsGap_);
  setupButtons(strip);

  // Receives the widgets taken out by removeElement. It is a child of the header, so they live as
  // long as the header does, and it stays hidden with no size.
  removedHolder_ = new QWidget(this);
  removedHolder_->setGeometry(0, 0, 0, 0);
  removedHolder_->hide();

  connect(nameLabel_, &ClickableTextField::clicked, this, &IMHeadView::onAvatarLabelFakeButton);
}

void IMHeadView::setupButtons(QBoxLayout* strip) {
  // Fills the two members passed by reference and returns their common holder. The dot is created
  // after the button and so is stacked above it.
  auto holderWithDot = [this](BoardCursorButton*& button, foundation::LayerView*& dot) {
    auto* holder = new QWidget(view_);
    holder->setFixedSize(kButtonSize, kButtonSize);
    button = new BoardCursorButton(holder);
    button->setGeometry(0, 0, kButtonSize, kButtonSize);
    dot = makeRedDot(holder);
    return holder;
  };
  postContentView_ = holderWithDot(postButton_, postButtonRedDotView_);
  kanbanContentView_ = holderWithDot(kanbanButton_, kanbanButtonRedDotView_);
  searchButton_ = new BoardCursorButton(view_);
  callButton_ = new BoardCursorButton(view_);
  settingButton_ = new BoardCursorButton(view_);

  // Hidden and removed buttons take their spacing with them.
  auto* buttons = new QHBoxLayout();
  buttonsLayout_ = buttons;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(kButtonSpacing);
  // The casts give the braced list one element type, without which the loop does not compile. The
  // order here is the order on screen, from left to right.
  for (QWidget* item : {postContentView_, kanbanContentView_, static_cast<QWidget*>(searchButton_),
                        static_cast<QWidget*>(callButton_), static_cast<QWidget*>(settingButton_)})
    buttons->addWidget(item, 0, Qt::AlignVCenter);
  strip->addLayout(buttons);

  connect(settingButton_, &QAbstractButton::clicked, this, &IMHeadView::onSettingButton);
  connect(callButton_, &QAbstractButton::clicked, this, &IMHeadView::onCallButton);
  connect(postButton_, &QAbstractButton::clicked, this, &IMHeadView::onPostButton);
  connect(searchButton_, &QAbstractButton::clicked, this, &IMHeadView::onSearchButton);
  connect(kanbanButton_, &QAbstractButton::clicked, this, &IMHeadView::showKanban);
}

void IMHeadView::setupNotices(QBoxLayout* column) {
  bottomStackView_ = new QWidget(view_);
  auto* bar = new QHBoxLayout(bottomStackView_);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(kNoticeSpacing);

  // One notice: its image and text, with its button laid over both.
  auto notice = [this, bar](QLabel*& image, QLabel*& label, CursorButton* button) {
    // The lambda receives a finished button because the notices use different button classes,
    // while the image and label members are filled in through the references.
    auto* view = new QWidget(bottomStackView_);
    auto* row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    image = makeIcon(view, kNoticeIconSize);
    row->addWidget(image);
    label = makeTextLabel<QLabel>(view, kNoticeFontSize);
    row->addWidget(label);
    // The buttons are created without a parent; from here the notice view owns its button.
    button->setParent(view);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    // The button has to stay above the image and the label to receive the mouse over the whole
    // notice.
    button->raise();
    // The button is not part of the row layout. eventFilter gives it the notice's full size
    // whenever the notice is resized.
    view->installEventFilter(this);
    bar->addWidget(view);
    return view;
  };
  scheduleButton_ = new BoardCursorButton();
  scheduleView_ = notice(scheduleImgView_, scheduleLabel_, scheduleButton_);
  historyBtn_ = new BoardCursorButton();
  historyView_ = notice(historyImgView_, historyLabel_, historyBtn_);
  disbandTimeBtn_ = new CursorButton();
  disbandTimeView_ = notice(disbandTimeImgView_, disbandTimeLabel_, disbandTimeBtn_);
  // Keeps the shown notices together at the left.
  bar->addStretch(1);
  column->addWidget(bottomStackView_);

  scheduleButton_->initialize();
  historyBtn_->initialize();
  // The schedule notice's tool tip is its label's; the button over the label shows it.
  scheduleButton_->installEventFilter(this);
  // Only these two notices change colour under the pointer; the disband notice has no hover or
  // click connection here.
  for (BoardCursorButton* button : {scheduleButton_, historyBtn_}) {
    connect(button, &CursorButton::cursorButtonMouseEntered, this, &IMHeadView::cursorButtonMouseEntered);
    connect(button, &CursorButton::cursorButtonMouseExited, this, &IMHeadView::cursorButtonMouseExited);
  }
  connect(scheduleButton_, &QAbstractButton::clicked, this, &IMHeadView::onScheduleButton);
  connect(historyBtn_, &QAbstractButton::clicked, this, &IMHeadView::onHistoryBtn);
}

void IMHeadView::awakeFromNib() {
  view_->setLayerBackgroundColor(palette::windowBackground());

  setTextColour(nameLabel_, QStringLiteral(DNMR_HEX_MAIN_TEXT));
  setIconImage(officialIconImageView_, StyleUtil::getImageByName(QStringLiteral("icon_addcontacts_official_active")));
  // The optional parts start hidden, and whoever uses the header shows them when they apply.
  officialIconImageView_->hide();
  setIconImage(alertIconImageView_, StyleUtil::getImageByName(QStringLiteral("icon_sign_alert")));
  alertIconImageView_->hide();
  setIconImage(muteImageView_, StyleUtil::getImageByName(QStringLiteral("icon_chatlist_mute")));
  muteImageView_->hide();
  blockImageview_->setPixmap(applicationImage(QStringLiteral("ic_block_red_32"), kBlockIconSize));
  blockImageview_->hide();

  styleIconButton(settingButton_, QStringLiteral("icon_chat_more"), QStringLiteral("icon_chat_more_hover"));
  styleIconButton(postButton_, QStringLiteral("icon_chat_post"), QStringLiteral("icon_chat_post_hover"));
  styleIconButton(kanbanButton_, QStringLiteral("icon_chat_kanban"), QStringLiteral("icon_chat_kanban_hover"));
  styleIconButton(callButton_, QStringLiteral("icon_chat_call"), QStringLiteral("icon_chat_call_hover"));
  styleIconButton(searchButton_, QStringLiteral("icon_me_kanban_search"), QStringLiteral("icon_chat_search_hover"));

  for (foundation::LayerView* dot : {postButtonRedDotView_, kanbanButtonRedDotView_}) {
    dot->setLayerBackgroundColor(palette::badge());
    // Half the width makes the 8 px square a circle; makeRedDot has already set that width.
    dot->setLayerCornerRadius(dot->width() / 2.0);
    dot->hide();
  }

  setIconImage(scheduleImgView_, StyleUtil::getImageByName(kScheduleImage));
  setIconImage(historyImgView_, StyleUtil::getImageByName(kHistoryImage));
  setIconImage(disbandTimeImgView_, StyleUtil::getImageByName(QStringLiteral("icon_sign_limited"), palette::accent()));
  for (QLabel* label : {scheduleLabel_, historyLabel_, disbandTimeLabel_}) setTextColour(label, kNoticeColour);
  // Must come before checkShowingBottomView below, which sets the bar's height from the hidden
  // state of the notices.
  for (QWidget* notice : {scheduleView_, historyView_, disbandTimeView_}) notice->hide();
  // Set directly, without the setter, because the post button's dot was already hidden above.
  haveNewPost_ = false;
  checkShowingBottomView();
}

QSize IMHeadView::sizeHint() const {
  // Asks for 640 px, or more when the contents cannot fit into that.
  return QSize(std::max(640, minimumSizeHint().width()), kHeight);
}

QSize IMHeadView::minimumSizeHint() const {
  // The height is kHeight whether or not a notice is shown; the notice bar takes its room inside
  // the strip.
  return QSize(layout() ? layout()->minimumSize().width() : 0, kHeight);
}

void IMHeadView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitSpacingToWidth();
}

// Compact spacing applies below 480 px; at exactly 480 the wide values hold. With all five buttons
// shown it gives the name 50 px more: 4 and 6 from the margins, 8 from the gap and 4 * 8 between
// the buttons.
void IMHeadView::fitSpacingToWidth() {
  const bool compact = width() < kCompactWidth;
  stripLayout_->setContentsMargins(compact ? kCompactLeftMargin : kLeftMargin, 0,
                                   compact ? kCompactRightMargin : kRightMargin, 0);
  buttonsLayout_->setSpacing(compact ? kCompactButtonSpacing : kButtonSpacing);
  nameButtonsGap_->changeSize(compact ? kCompactNameButtonsGap : kNameButtonsGap, 0, QSizePolicy::Fixed,
                              QSizePolicy::Minimum);
  // Changing a spacer's size does not tell its layout, so without this the old gap could stay in
  // use.
  stripLayout_->invalidate();
}

// ---- Delegate ----------------------------------------------------------------------------------

void IMHeadView::setDelegate(IMHeadViewDelegate* delegate) {
  delegate_ = delegate;
  // The delegate's QObject is kept beside the interface pointer, as the interface pointer alone
  // cannot tell whether a delegate is still there.
  delegateObject_ = delegate ? delegate->headViewDelegateObject() : nullptr;
}

// Goes through the same test as the slots, so callers get null once the delegate's object is gone.
IMHeadViewDelegate* IMHeadView::delegate() const {
  return liveDelegate();
}

// Each use of the delegate should go through here; delegate_ by itself may be non-null after its
// object pointer has become null.
IMHeadViewDelegate* IMHeadView::liveDelegate() const {
  return delegateObject_ ? delegate_ : nullptr;
}

// This slot and those after it each forward one click, and do nothing when there is no live
// delegate.
void IMHeadView::onAvatarLabelFakeButton() {
  if (IMHeadViewDelegate* d = liveDelegate()) d->onHeadViewAvatarImgOrLabel();
}

// Called from eventFilter, not from a signal connection.
void IMHeadView::onAlertIconButton() {
  if (IMHeadViewDelegate* d = liveDelegate()) d->onHeadViewAlertIcon();
}

void IMHeadView::onSettingButton() {
  if (IMHeadViewDelegate* d = liveDelegate()) d->onHeadViewSettingButton();
}

void IMHeadView::onCallButton() {
  if (IMHeadViewDelegate* d = liveDelegate()) d->onHeadViewCallButton();
}

void IMHeadView::onPostButton() {
  if (IMHeadViewDelegate* d = liveDelegate()) d->onHeadViewPostButton();
}

void IMHeadView::onSearchButton() {
  if (IMHeadViewDelegate* d = liveDelegate()) d->onHeadViewSearchButton();
}

void IMHeadView::showKanban() {
  if (IMHeadViewDelegate* d = liveDelegate()) d->onHeadViewKanbanButton();
}

void IMHeadView::onScheduleButton() {
  if (IMHeadViewDelegate* d = liveDelegate()) d->onHeadViewScheduleButton();
}

// The history notice's click reaches the delegate as onHeadViewDeleteTimeButton.
void IMHeadView::onHistoryBtn() {
  if (IMHeadViewDelegate* d = liveDelegate()) d->onHeadViewDeleteTimeButton();
}

// ---- Elements ----------------------------------------------------------------------------------

ClickableTextField* IMHeadView::nameLabel() const {
  return nameLabel_;
}
QLabel* IMHeadView::officialIconImageView() const {
  return officialIconImageView_;
}
QLabel* IMHeadView::alertIconImageView() const {
  return alertIconImageView_;
}
QLabel* IMHeadView::muteImageView() const {
  return muteImageView_;
}
QLabel* IMHeadView::blockImageview() const {
  return blockImageview_;
}
BoardCursorButton* IMHeadView::settingButton() const {
  return settingButton_;
}
BoardCursorButton* IMHeadView::callButton() const {
  return callButton_;
}
BoardCursorButton* IMHeadView::postButton() const {
  return postButton_;
}
// The holder of the post button and its red dot. Hide or remove this one rather than the button,
// so that the dot and the spacing go with it.
QWidget* IMHeadView::postContentView() const {
  return postContentView_;
}
QWidget* IMHeadView::postButtonRedDotView() const {
  return postButtonRedDotView_;
}
BoardCursorButton* IMHeadView::kanbanButton() const {
  return kanbanButton_;
}
// Holds the kanban button together with its dot, and should be hidden or removed as a whole, like
// postContentView.
QWidget* IMHeadView::kanbanContentView() const {
  return kanbanContentView_;
}
QWidget* IMHeadView::kanbanButtonRedDotView() const {
  return kanbanButtonRedDotView_;
}
BoardCursorButton* IMHeadView::searchButton() const {
  return searchButton_;
}
QWidget* IMHeadView::bottomStackView() const {
  return bottomStackView_;
}
// Show or hide this notice with showScheduleListGroupView. Calling setVisible on it directly
// leaves the bar's height unchanged until the next checkShowingBottomView. The same goes for the
// other two notices and their show methods.
QWidget* IMHeadView::scheduleView() const {
  return scheduleView_;
}
QLabel* IMHeadView::scheduleLabel() const {
  return scheduleLabel_;
}
BoardCursorButton* IMHeadView::scheduleButton() const {
  return scheduleButton_;
}
QWidget* IMHeadView::historyView() const {
  return historyView_;
}
QLabel* IMHeadView::historyLabel() const {
  return historyLabel_;
}
BoardCursorButton* IMHeadView::historyBtn() const {
  return historyBtn_;
}
QWidget* IMHeadView::disbandTimeView() const {
  return disbandTimeView_;
}
QLabel* IMHeadView::disbandTimeLabel() const {
  return disbandTimeLabel_;
}
CursorButton* IMHeadView::disbandTimeBtn() const {
  return disbandTimeBtn_;
}

// Takes a part of the header out for good: no method here puts it back. Null, the header itself,
// widgets from elsewhere and parts already removed are ignored. The widget is not deleted, so the
// accessors and the methods that use it keep a valid pointer.
void IMHeadView::removeElement(QWidget* element) {
  if (!element || element == this || !isAncestorOf(element) || element->parentWidget() == removedHolder_) return;
  // Taken out of its layout (the others close up) into a parent that is never shown.
  element->setParent(removedHolder_);
  element->hide();
  // A removed notice must no longer hold the bar open.
  checkShowingBottomView();
}

void IMHeadView::setNameLabeLeadingConstraints(int leading) {
  // Negative values count as 0. The margin reserves room for a leading icon drawn at x = 0: a
  // value of 22 leaves 6 px between a 16 px icon and the name.
  nameLeading_ = std::max(0, leading);
  nameRowLayout_->setContentsMargins(nameLeading_, 0, 0, 0);
}

int IMHeadView::nameLabeLeadingConstraints() const {
  return nameLeading_;
}

// Both icons get the same place at the row's left edge, centred in its height; in a 28 px row y is
// 6. If both are shown, the alert icon covers the official one because it is raised last.
void IMHeadView::placeLeadingIcons() {
  const int y = (nameRow_->height() - kLeadingIconSize) / 2;
  for (QLabel* icon : {officialIconImageView_, alertIconImageView_}) {
    icon->move(0, y);
    icon->raise();
  }
}

// ---- Notices -----------------------------------------------------------------------------------

void IMHeadView::showScheduleListGroupView(bool show) {
  scheduleView_->setVisible(show);
  // Has to follow the visibility change, since the check reads the notice's new state.
  checkShowingBottomView();
}

void IMHeadView::showHistoryView(bool show) {
  historyView_->setVisible(show);
  checkShowingBottomView();
}

void IMHeadView::showDisbandTimeView(bool show) {
  disbandTimeView_->setVisible(show);
  checkShowingBottomView();
}

// A notice counts when it still belongs to the bar and is not hidden itself. The parent test keeps
// the bar closed when a show method is called for a removed notice. isHidden is used because
// isVisible would be false for all of them until the header is on screen.
void IMHeadView::checkShowingBottomView() {
  bool anyShown = false;
  for (QWidget* notice : {scheduleView_, historyView_, disbandTimeView_})
    anyShown = anyShown || (notice->parentWidget() == bottomStackView_ && !notice->isHidden());
  bottomStackView_->setFixedHeight(anyShown ? kNoticeBarHeight : 0);
}

int IMHeadView::bottomStackViewHeight() const {
  // setFixedHeight sets the maximum height at once, while height() may still hold the old value
  // until the layout has run.
  return bottomStackView_->maximumHeight();
}

void IMHeadView::setScheduleMessageCount(int count) {
  scheduleLabel_->setText(QString::number(count));
  // The count is used twice, to choose the plural form and to fill the number into it. The tip is
  // stored on the label, which the button covers, so eventFilter reads it from there and shows it.
  scheduleLabel_->setToolTip(
      platform::stringWithFormat(foundation::localizedPlural(kScheduleToolTipKey, count), QString::number(count)));
}

void IMHeadView::setupHistoryString(const QString& text) {
  historyLabel_->setText(text);
}

void IMHeadView::setupHistoryViewToolTip(const QString& text) {
  // Set on the button, which lies on top and gets the tool tip event itself; no forwarding is
  // needed as for the schedule notice.
  historyBtn_->setToolTip(text);
}

void IMHeadView::setupDisbandTimeViewString(const QString& text) {
  disbandTimeLabel_->setText(text);
}

void IMHeadView::setupDisbandTimeViewToolTip(const QString& text) {
  disbandTimeBtn_->setToolTip(text);
}

void IMHeadView::cursorButtonMouseEntered(CursorButton* button, QMouseEvent*) {
  showNoticeHover(button, true);
}

void IMHeadView::cursorButtonMouseExited(CursorButton* button, QMouseEvent*) {
  showNoticeHover(button, false);
}

void IMHeadView::showNoticeHover(CursorButton* button, bool hovered) {
  QLabel* image = nullptr;
  QLabel* label = nullptr;
  QString imageName;
  // The sender tells which notice is meant; a button other than these two changes nothing.
  if (button == historyBtn_) {
    image = historyImgView_;
    label = historyLabel_;
    imageName = kHistoryImage;
  } else if (button == scheduleButton_) {
    image = scheduleImgView_;
    label = scheduleLabel_;
    imageName = kScheduleImage;
  } else {
    return;
  }
  setIconImage(image, StyleUtil::getImageByName(imageName));
  // Entering and leaving both pass through here, so the normal colour returns when the pointer
  // leaves.
  setTextColour(label, hovered ? kNoticeHoverColour : kNoticeColour);
}

// ---- Red dots ----------------------------------------------------------------------------------

bool IMHeadView::haveNewPost() const {
  return haveNewPost_;
}

void IMHeadView::setHaveNewPost(bool haveNewPost) {
  haveNewPost_ = haveNewPost;
  // The dot follows the flag at once; setting haveNewPost_ alone would leave it as it was.
  updatePostButtonIcon();
}

void IMHeadView::updatePostButtonIcon() {
  postButtonRedDotView_->setVisible(haveNewPost_);
}

void IMHeadView::showKanbanRedDot(bool show) {
  kanbanButtonRedDotView_->setVisible(show);
}

// ---- Events ------------------------------------------------------------------------------------

bool IMHeadView::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Any resize of the row can change its height, and with it the vertical centre of the leading
  // icons.
  if (watched == nameRow_ && type == QEvent::Resize) {
    placeLeadingIcons();
  } else if (watched == alertIconImageView_ && type == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The release goes to the icon that was pressed even when the pointer has moved away, so the
    // position test lets the user cancel by dragging off it.
    if (mouse->button() == Qt::LeftButton && alertIconImageView_->rect().contains(mouse->position().toPoint())) {
      onAlertIconButton();
      return true;
    }
  } else if (watched == scheduleButton_ && type == QEvent::ToolTip) {
    // The event arrives at the button, but the text is kept on the label. With an empty text the
    // event goes on to the normal handling below.
    const QString tip = scheduleLabel_->toolTip();
    if (!tip.isEmpty()) {
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, scheduleButton_);
      return true;
    }
  } else if (type == QEvent::Resize &&
             (watched == scheduleView_ || watched == historyView_ || watched == disbandTimeView_)) {
    auto* notice = static_cast<QWidget*>(watched);
    // Finds the button that lies in the resized notice by its parent and stretches it over the
    // whole notice, so that image, text and the space between them all respond.
    for (CursorButton* button :
         {static_cast<CursorButton*>(scheduleButton_), static_cast<CursorButton*>(historyBtn_), disbandTimeBtn_}) {
      if (button->parentWidget() == notice) button->setGeometry(notice->rect());
    }
  }
  // Reached by everything not consumed above, including the resizes, so the watched widgets still
  // handle those events themselves.
  return QWidget::eventFilter(watched, event);
}
