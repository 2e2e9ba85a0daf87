/*
 * Builds a contact card once and paints it from part fields kept on the item. The first
 * mediaView() runs buildCard(), which fills the avatar, initials, name and arrow parts and then
 * creates the view. The view copies none of these parts but reads them from the item at each
 * paint. A late avatar, a new text colour or a highlight therefore only edits a part or the bubble
 * and emits needsDisplay(), with no rebuild.
 */
#include "ui/cells/IMMessageContactItem.h"

#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "core/rooms/Contact.h"
#include "ui/cells/IMMessageContactItemParts.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

const QString kArrowImage = QStringLiteral("icon_sign_arrowright");
const QString kOfficialImage = QStringLiteral("offcial_img");

class ContactCardView : public MessageItemView {
 public:
  explicit ContactCardView(IMMessageContactItem* item) : item_(item) {}

  void paint(QPainter& painter, const QRectF& rect) const override {
    IMMessageContactItem* item = item_;
    // The guarded pointer turns null when the item is destroyed, so a paint after that draws
    // nothing.
    if (!item) return;
    painter.save();
    painter.translate(rect.topLeft());
    const QRectF card(0, 0, IMMessageContactItem::kCardWidth, IMMessageContactItem::kCardHeight);
    painter.setClipRect(card, Qt::IntersectClip);
    BubbleBackground& bubble = item->bubbleGradientView();
    bubble.frame = card;
    bubble.paint(painter, QPointF(0, 0));
    cardparts::paintRoundAvatar(painter, item->avatarImageView, item->nameAvatarContentView);
    const cells::CellLabel& name = item->displayNameLabel;
    // The same insets are subtracted when the name is measured: 95 - 2 * 2 = 91 wide in both
    // places, so the painted lines break where the measured ones did.
    const QRectF textFrame =
        name.frame.adjusted(IMMessageContactItem::kNameInset, 0, -IMMessageContactItem::kNameInset, 0);
    cardparts::paintWrapped(painter, name.text, name.font, name.textColor, textFrame);
    cells::paintImage(painter, item->arrowImageView);
    painter.restore();
  }

 private:
  QPointer<IMMessageContactItem> item_;
};

}  // namespace

IMMessageContactItem::IMMessageContactItem(const std::shared_ptr<Contact>& contact)
    : contact_(contact ? contact->copy() : nullptr) {}

IMMessageContactItem::~IMMessageContactItem() = default;

double IMMessageContactItem::getDisplyNameNeedHeight(const QString& text, const QFont& font, double width) {
  if (text.isNull()) return 0;
  return cardparts::measureWrapped(text, font, width).height();
}

MessageItemView* IMMessageContactItem::mediaView() {
  if (!contact_) return nullptr;
  if (!cachedView_) buildCard();
  return cachedView_.get();
}

void IMMessageContactItem::buildCard() {
  BubbleBackground& bubble = bubbleGradientView();
  bubble.frame = QRectF(0, 0, kCardWidth, kCardHeight);
  bubble.colorArray = hightLight_ ? QList<QColor>{getHightLightBubbleColor()} : getBubbleColorArray();

  avatarImageView = {};
  // With a 58 high card and a 40 high avatar the top is (58 - 40) / 2 = 9. The right edge, 12 + 40
  // = 52, is where the name's position starts from.
  avatarImageView.frame = QRectF(kAvatarLeft, (kCardHeight - kAvatarSize) / 2, kAvatarSize, kAvatarSize);
  avatarImageView.cornerRadius = kAvatarSize / 2;
  nameAvatarContentView = {};
  nameAvatarContentView.hidden = true;

  // The picture may arrive after the item is gone, so the callback holds a weak pointer and does
  // nothing then.
  QPointer<IMMessageContactItem> weak(this);
  const QImage known = cardparts::contactAvatarImage(*contact_, [weak](const QImage& image) {
    if (weak) weak->applyAvatar(image);
  });
  // A picture at hand wins, then the fixed image for bot and temporary accounts, then initials. A
  // picture that arrives later replaces whichever of these is shown.
  if (!known.isNull()) {
    avatarImageView.setNamedImage(QString(), known);
  } else if (contact_->isBotAccount() || contact_->isTempCsdAccount()) {
    avatarImageView.setNamedImage(kOfficialImage, cells::cellImageNamed(kOfficialImage));
  } else {
    nameAvatarContentView.color = StyleUtil::getAvatarBGColorByAccountName(contact_->accountName);
    nameAvatarContentView.text = cardparts::initialsOf(contact_->searchKey());
    nameAvatarContentView.hidden = false;
  }

  displayNameLabel = {};
  displayNameLabel.font = DefaultStyle::font16(QFont::Normal, true);
  displayNameLabel.textColor = palette::mainText();
  displayNameLabel.wraps = true;
  displayNameLabel.setText(contact_->searchKey());
  const double measured =
      getDisplyNameNeedHeight(displayNameLabel.text, displayNameLabel.font, kNameWidth - 2 * kNameInset);
  // The name is measured unbounded and then capped. A 20 high name gets its top at 19; a 60 high
  // one is cut to 42 with its top at 8, and paintWrapped() ends it in an ellipsis because the
  // frame height is its bound.
  const double nameHeight = std::min(measured, kNameMaxHeight);
  displayNameLabel.frame =
      QRectF(avatarImageView.frame.right() + kNameGap, (kCardHeight - nameHeight) / 2, kNameWidth, nameHeight);

  arrowImageView = {};
  arrowImageView.setNamedImage(kArrowImage, cells::cellImageNamed(kArrowImage));
  arrowImageView.frame =
      QRectF(kCardWidth - kArrowRight - kArrowSize, (kCardHeight - kArrowSize) / 2, kArrowSize, kArrowSize);

  cachedView_ = std::make_unique<ContactCardView>(this);
}

void IMMessageContactItem::applyAvatar(const QImage& image) {
  if (image.isNull()) return;
  // paintRoundAvatar() prefers visible initials to a picture, so they must be hidden for the new
  // image to show.
  nameAvatarContentView.hidden = true;
  avatarImageView.setNamedImage(QString(), image);
  Q_EMIT needsDisplay();
}

void IMMessageContactItem::setTextColor(const QColor& color) {
  displayNameLabel.textColor = color;
  arrowImageView.setNamedImage(kArrowImage, cells::cellImageNamed(kArrowImage, color));
  Q_EMIT needsDisplay();
}

// The base stores the flag that buildCard() reads, so a highlight set before the card exists
// survives the build.
void IMMessageContactItem::setHightLight(bool value) {
  IMMessageItem::setHightLight(value);
  bubbleGradientView().colorArray = value ? QList<QColor>{getHightLightBubbleColor()} : getBubbleColorArray();
  Q_EMIT needsDisplay();
}
