/*
 * Turns a parsed kanban event into a measured, laid-out and painted bubble. On the first
 * mediaView() the size is computed from the texts and member count, the parts are placed inside
 * that size, and a view is made that paints from them. Names and photos of the members may arrive
 * later through callbacks, which change the stored parts on a matching index and account name and
 * then ask for a repaint. The size sums and the placing use the same insets and gaps, so a change
 * to one has to be made in the other.
 */
#include "ui/cells/IMMessageCardShareItem.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "ui/cells/IMTableCellViewShared.h"
#include "ui/cells/KanbanItemBubble.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr double kInset = 8;
constexpr double kArrowSize = 16;

QFont titleFont() {
  return DefaultStyle::bodyFont14(QFont::Bold, true);
}
QFont timeFont() {
  return DefaultStyle::detailFont10(QFont::Normal, true);
}
QFont forwardFont() {
  return DefaultStyle::subFont12(QFont::Normal, true);
}

// Rounded up to whole points so that a frame made from the result is not a fraction too small for
// its text. Empty text takes no room at all.
QRectF measured(const QString& text, const QFont& font, double width, int maxLines) {
  if (text.isEmpty()) return {};
  const QSizeF used = cells::KanbanTextBlock::measure(text, font, width, maxLines);
  return QRectF(QPointF(0, 0), QSizeF(std::ceil(used.width()), std::ceil(used.height())));
}

// Whole seconds: the integer division drops the rest, so 1500 becomes 1.0. A missing time stays
// missing instead of turning into zero.
std::optional<double> secondsOf(const std::optional<qint64>& milliseconds) {
  if (!milliseconds) return std::nullopt;
  return static_cast<double>(*milliseconds / 1000);
}

// The card's drop shadow: "33000000", one point below the card, two points of blur.
void paintCardShadow(QPainter& painter, const QRectF& card) {
  const QColor shadow = palette::inkShadow();
  // Two stacked fills imitate the blur. The wider one, grown by 1 point, has a third of the alpha;
  // the narrower, grown by 0.5, has half, so the shadow darkens towards the card where they
  // overlap.
  for (int step = 2; step >= 1; --step) {
    QColor c = shadow;
    c.setAlphaF(shadow.alphaF() / (step + 1));
    QPainterPath path;
    const QRectF r = card.translated(0, 1).adjusted(-step * 0.5, -step * 0.5, step * 0.5, step * 0.5);
    path.addRoundedRect(r, 16 + step * 0.5, 16 + step * 0.5);
    painter.fillPath(path, c);
  }
}

class CardShareView : public cells::KanbanBubbleView<IMMessageCardShareItem> {
 public:
  using KanbanBubbleView::KanbanBubbleView;

 protected:
  void paintParts(QPainter& painter, QPointF o, const IMMessageCardShareItem::Parts& parts) const override {
    item_.bubbleGradientView().paint(painter, o);
    // A copy is moved to the painting origin, since the stored parts stay in bubble coordinates
    // and are used again at the next paint.
    cells::CellImage arrow = parts.arrowImageView;
    arrow.frame.translate(o);
    cells::paintImage(painter, arrow);
    parts.forwardLabel.paint(painter, o);

    const QRectF card = parts.cardView.translated(o);
    // Painted before the card's fill, which covers all of the shadow but its rim.
    paintCardShadow(painter, card);
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, 16, 16);
    painter.fillPath(cardPath, parts.cardBackground);
    painter.save();
    // Intersecting keeps any clip already on the painter, and the nested clips for the strip and
    // each circle narrow it further. The restore() calls undo them in turn.
    painter.setClipPath(cardPath, Qt::IntersectClip);
    parts.titleLabel.paint(painter, o);
    parts.timeLabel.paint(painter, o);
    if (!parts.scrollView.isEmpty()) {
      painter.setClipRect(parts.scrollView.translated(o), Qt::IntersectClip);
      for (const auto& member : parts.listMember) {
        const QRectF target = member.frame.translated(o);
        QPainterPath circle;
        circle.addEllipse(target);
        painter.save();
        painter.setClipPath(circle, Qt::IntersectClip);
        const QImage& image = member.photo.isNull() ? member.placeholder : member.photo;
        // Scaled proportionally to fill the circle.
        const QSizeF fitted = QSizeF(image.size()).scaled(target.size(), Qt::KeepAspectRatioByExpanding);
        // A 100 by 50 photo in a 24-point circle is drawn 48 by 24 about the centre, so the clip
        // hides 12 points on either side.
        painter.drawImage(QRectF(target.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), image);
        painter.restore();
      }
    }
    painter.restore();
  }
};

}  // namespace

IMMessageCardShareItem::IMMessageCardShareItem() = default;
IMMessageCardShareItem::~IMMessageCardShareItem() = default;

bool IMMessageCardShareItem::haveDelegater() const {
  return kanbanMessage && !kanbanMessage->delegateJsonObjects.isEmpty();
}

// The three kinds excluded here are the ones whose top line is a sentence about the event; the
// others show the source board's title after the arrow.
bool IMMessageCardShareItem::haveArrow() const {
  return type != foundation::kTypeKanbanCardAdded && type != foundation::kTypeKanbanCardMoved &&
         type != foundation::kTypeKanbanAllCardsMoved;
}

bool IMMessageCardShareItem::haveTimeString() const {
  return type != foundation::kTypeKanbanAllCardsMoved;
}

bool IMMessageCardShareItem::showCardBG() const {
  return type != foundation::kTypeKanbanAllCardsMoved;
}

// Returns an empty string, not a null one, when the event or its title is missing.
QString IMMessageCardShareItem::forwardDisplayString() const {
  if (!kanbanMessage) return QStringLiteral("");
  if (type == foundation::kTypeKanbanCardAdded || type == foundation::kTypeKanbanCardMoved ||
      type == foundation::kTypeKanbanAllCardsMoved)
    return kanbanMessage->getKanbanContent(type, QStringLiteral(""));
  return kanbanMessage->kanbanTitle.isNull() ? QStringLiteral("") : kanbanMessage->kanbanTitle;
}

// The event that moves a whole list has no single card to name, so its title is the second
// board's.
QString IMMessageCardShareItem::getTitleString() const {
  if (!kanbanMessage) return QStringLiteral("");
  const QString& title =
      type == foundation::kTypeKanbanAllCardsMoved ? kanbanMessage->secondBoardTitle : kanbanMessage->title;
  return title.isNull() ? QStringLiteral("") : title;
}

QString IMMessageCardShareItem::getTimeString() const {
  if (!kanbanMessage) return QStringLiteral("");
  const auto& create = kanbanMessage->createTime;
  const auto& modify = kanbanMessage->modifyTime;
  const QString created = foundation::shownFormat(foundation::localized(QStringLiteral("%@ created")),
                                                  StyleUtil::getCardTimeStringByDate(secondsOf(create)));
  // Compared in raw milliseconds, before the cut to seconds. Equal times mean the card was never
  // changed after its creation, so one phrase is enough.
  if (modify && create && *modify == *create) return created;
  // A modify time that is absent or zero counts as no update, leaving the created phrase alone;
  // otherwise the update comes first, then "; " and the creation.
  if (modify && *modify != 0) {
    const QString updated = foundation::shownFormat(foundation::localized(QStringLiteral("%@ updated")),
                                                    StyleUtil::getCardTimeStringByDate(secondsOf(modify)));
    return platform::stringWithFormat("%@; %@", updated, created);
  }
  return created;
}

QRectF IMMessageCardShareItem::getMsgRect() const {
  if (!kanbanMessage) return {};
  return measured(getTitleString(), titleFont(), kTitleMaxWidth, 2);
}

QRectF IMMessageCardShareItem::getTimeRect() const {
  return measured(getTimeString(), timeFont(), kTimeMaxWidth, 1);
}

QRectF IMMessageCardShareItem::getForwardNeedRect() const {
  // Measured in the 12-point font the line is drawn in, one line, cut at the bound.
  return measured(forwardDisplayString(), forwardFont(), kForwardMaxWidth, 1);
}

double IMMessageCardShareItem::getForwardNeedWidth() const {
  return getForwardNeedRect().width();
}

int IMMessageCardShareItem::numberOfMembers() const {
  if (!kanbanMessage) return 0;
  // Layout, strip width and the loading of names and photos all follow this capped number, so
  // assignees past the sixth are neither drawn nor asked for.
  return std::min(static_cast<int>(kanbanMessage->delegateJsonObjects.size()), kMaxShownMembers);
}

double IMMessageCardShareItem::getMemberNeedWidth() const {
  const int n = numberOfMembers();
  if (n == 0) return 0;
  // Three members give 72 + 12 - 1 = 83, while the last circle ends at 80.
  return kAvatarSize * n + kAvatarSpacing * n - 1;
}

QSizeF IMMessageCardShareItem::mediaViewDisplaySize() {
  if (!kanbanMessage) return {0, 0};
  const QRectF title = getMsgRect();
  // The 36 is the left inset, arrow, gap and right inset (8 + 16 + 4 + 8), reserved even for kinds
  // without an arrow. The 32 is the bubble's and the card's inset on both sides.
  double width = std::max(getForwardNeedWidth() + 36, title.width() + 32);
  double height = title.height() + 48;
  if (haveTimeString()) {
    const QRectF time = getTimeRect();
    height += 4 + time.height();
    width = std::max(width, time.width() + 32);
  }
  if (haveDelegater()) {
    height += 32;
    // The strip sits 8 points inside the card, which sits 8 points inside the bubble.
    width = std::max(width, getMemberNeedWidth() + 32);
  }
  return {std::ceil(width), std::ceil(height + 8)};
}

// Expects the size from mediaViewDisplaySize(); a smaller one would leave texts or avatars without
// the room they were measured for. The caller has checked that there is an event.
void IMMessageCardShareItem::buildParts(QSizeF size) {
  Parts p;
  const double w = size.width();
  const double h = size.height();
  p.arrowImageView.frame = QRectF(kInset, kInset, kArrowSize, kArrowSize);
  p.arrowImageView.hidden = !haveArrow();
  p.arrowImageView.setNamedImage(QStringLiteral("icon_sign_forward"),
                                 StyleUtil::getImageByName(QStringLiteral("icon_sign_forward"), textColor()));

  p.forwardLabel.text = forwardDisplayString();
  p.forwardLabel.font = forwardFont();
  p.forwardLabel.color = textColor();
  p.forwardLabel.maxLines = 1;
  const double forwardHeight = StyleUtil::fontLineHeight(DefaultStyle::withEmojiFallback(forwardFont()));
  const double forwardLeft = haveArrow() ? kInset + kArrowSize + 4 : kInset;
  p.forwardLabel.frame =
      QRectF(forwardLeft, kInset + kArrowSize / 2 - forwardHeight / 2, w - kInset - forwardLeft, forwardHeight);

  // Below the arrow's row (shown or not), 8 points inside the bubble's other edges.
  const double cardTop = kInset + kArrowSize + kInset;
  p.cardView = QRectF(kInset, cardTop, w - 2 * kInset, h - cardTop - kInset);
  p.cardBackground = showCardBG() ? palette::windowBackground() : palette::selectedBackground();
  const double innerLeft = p.cardView.left() + kInset;
  const double innerWidth = p.cardView.width() - 2 * kInset;

  p.titleLabel.text = getTitleString();
  p.titleLabel.font = titleFont();
  p.titleLabel.color = palette::mainText();
  p.titleLabel.maxLines = 2;
  p.titleLabel.frame = QRectF(innerLeft, p.cardView.top() + kInset, innerWidth, getMsgRect().height());

  p.timeLabel.text = getTimeString();
  p.timeLabel.font = timeFont();
  p.timeLabel.color = palette::secondaryText();
  p.timeLabel.maxLines = 1;
  p.timeLabel.hidden = !haveTimeString();
  // Gets a frame even when hidden; the strip below then skips it and hangs from the title.
  p.timeLabel.frame = QRectF(innerLeft, p.titleLabel.frame.bottom() + 4, innerWidth, getTimeRect().height());

  if (haveDelegater()) {
    // Under the time line, or under the title when the kind shows no times.
    const double above = haveTimeString() ? p.timeLabel.frame.bottom() : p.titleLabel.frame.bottom();
    p.scrollView = QRectF(innerLeft, above + 4, innerWidth, kAvatarSize);
    const QFont initialsFont = DefaultStyle::font16(QFont::Normal, true);
    for (int i = 0; i < numberOfMembers(); ++i) {
      const cells::KanbanDelegate& d = kanbanMessage->delegateJsonObjects.at(i);
      Member m;
      m.userName = d.userName;
      m.displayName = d.nickname.isEmpty() ? d.userName : d.nickname;
      // Initials are drawn at once from what the event carries, so there is a picture before a
      // name or photo arrives.
      m.placeholder =
          StyleUtil::imageWithSize(QSizeF(kAvatarSize, kAvatarSize), m.userName, m.displayName, initialsFont);
      m.frame = QRectF(p.scrollView.left() + i * (kAvatarSize + kAvatarSpacing), p.scrollView.top(), kAvatarSize,
                       kAvatarSize);
      p.listMember.append(m);
    }
  }
  // Stored before loading starts, because loadMember() writes a photo that is at hand straight
  // into parts_.
  parts_ = std::move(p);
  for (int i = 0; i < parts_->listMember.size(); ++i) loadMember(i);
}

// Starts two independent lookups, one for the display name and one for the photo. Either may fail
// or be skipped, and the initials then stay. The index has to be valid in both the event's list
// and listMember.
void IMMessageCardShareItem::loadMember(int index) {
  const cells::KanbanDelegate& d = kanbanMessage->delegateJsonObjects.at(index);
  // The item may be deleted while a lookup is running; the weak pointer turns null then and the
  // callback does nothing.
  QPointer<IMMessageCardShareItem> weakSelf(this);
  // The display name may need the account's database: asked off the GUI thread, and the initials
  // change only when a known name differs from the account name.
  const QString userName = d.userName;
  const QString login = LoginManager::instance().loginAccountName();
  if (!userName.isEmpty() && !login.isEmpty()) {
    platform::DispatchQueue::global()->async([weakSelf, index, userName, login] {
      auto servicer = std::dynamic_pointer_cast<DNMRIMRetainMessageServicer>(
          DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(login));
      if (!servicer) return;
      const QString name = servicer->getDisplayNameFromAccountName(userName);
      if (name.isEmpty() || name == userName) return;
      // Back to the main queue before the item is touched: the background block merely carries the
      // weak pointer along and never looks through it.
      platform::DispatchQueue::main()->async([weakSelf, index, userName, name] {
        if (!weakSelf || !weakSelf->parts_ || index >= weakSelf->parts_->listMember.size()) return;
        Member& m = weakSelf->parts_->listMember[index];
        // The index alone does not prove that this is still the same person, so the account name
        // is compared as well.
        if (m.userName != userName) return;
        m.displayName = name;
        m.placeholder = StyleUtil::imageWithSize(QSizeF(kAvatarSize, kAvatarSize), m.userName, name,
                                                 DefaultStyle::font16(QFont::Normal, true));
        Q_EMIT weakSelf->needsDisplay();
      });
    });
  }
  auto& provider = cells::avatarProvider();
  if (!provider || !cells::usablePhotoKey(d.photo)) return;
  // A picture returned at once is stored below without a repaint request, as the bubble is still
  // being built. One that comes later goes through this callback, which asks for the repaint
  // itself.
  const QImage now = provider(d.photo, [weakSelf, index, userName](const QImage& image) {
    if (!weakSelf || image.isNull() || !weakSelf->parts_ || index >= weakSelf->parts_->listMember.size()) return;
    Member& m = weakSelf->parts_->listMember[index];
    if (m.userName != userName) return;
    m.photo = image;
    Q_EMIT weakSelf->needsDisplay();
  });
  if (!now.isNull()) parts_->listMember[index].photo = now;
}

// Without an event there is no view, and nothing is cached, so a later call can still build one.
// The parts exist before the view that paints from them.
MessageItemView* IMMessageCardShareItem::mediaView() {
  if (!kanbanMessage) return nullptr;
  if (!cachedView_) {
    const QSizeF size = mediaViewDisplaySize();
    cells::placeKanbanBubble(*this, size);
    buildParts(size);
    cachedView_ = std::make_unique<CardShareView>(*this);
  }
  return cachedView_.get();
}

// Before the bubble is built, passing the colour to the base is enough, since buildParts() reads
// textColor(). Afterwards the stored line and the arrow are recoloured in place; sizes do not
// depend on colour.
void IMMessageCardShareItem::setTextColor(const QColor& color) {
  IMMessageItem::setTextColor(color);
  if (!parts_) return;
  parts_->forwardLabel.color = color;
  parts_->arrowImageView.setNamedImage(QStringLiteral("icon_sign_forward"),
                                       StyleUtil::getImageByName(QStringLiteral("icon_sign_forward"), color));
}
