/*
 * Fills and paints one row of a viewer list without a widget of its own. setupWithViewer() takes
 * the name, mark and contact from the viewer and hands the contact to the avatar item; its answer
 * tells the caller whether a picture is still to be requested. paint() works from what setup
 * stored, so setup must run again whenever the row gets another viewer.
 */
#include "ui/kanban/BoardViewerCellView.h"

#include <QPainter>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardShareTexts.h"

namespace {

constexpr int kSideMargin = 20;
constexpr int kNameGap = 12;
constexpr int kNameFontSize = 14;
constexpr int kMarkFontSize = 12;
const QString kOfficialImage = QStringLiteral("offcial_img");

}  // namespace

bool BoardViewerCellView::setupWithViewer(const BoardViewerDataPtr& viewer) {
  viewer_ = viewer;
  const ContactPtr contact = viewer ? viewer->contact : nullptr;
  name_ = contact ? contact->searchKey() : QString();
  // A contact without any name yet shows the account name.
  if (name_.isEmpty() && viewer) name_ = viewer->userName;
  // Empty for a viewer without the edit right; paint() takes an empty mark as no mark and gives
  // its room to the name.
  editMark_ = viewer && viewer->editAuth ? BundleEx::localizedStringForKey(kanbansharetexts::kEditor) : QString();
  const bool ask = avatar_.setupWithContact(contact, kAvatarSize);
  if (ask && contact->isBotAccount()) {
    // Bots keep the official picture; nothing to load.
    avatar_.avatarArrived(contact->accountName, StyleUtil::getImageByName(kOfficialImage));
    return false;
  }
  return ask;
}

void BoardViewerCellView::paint(QPainter* painter, const QRect& rect, bool lastRow) const {
  painter->save();
  painter->fillRect(rect, palette::windowBackground());
  const int avatarTop = rect.top() + (rect.height() - kAvatarSize) / 2;
  avatar_.paint(painter, QPointF(rect.left() + kSideMargin, avatarTop));

  const int textLeft = rect.left() + kSideMargin + kAvatarSize + kNameGap;
  const QFont markFont = DefaultStyle::systemFont(kMarkFontSize);
  const int markWidth = editMark_.isEmpty() ? 0 : QFontMetrics(markFont).horizontalAdvance(editMark_) + kNameGap;
  // In a row 300 wide at x 0, right() is 299 and the text starts at 20 + 36 + 12 = 68. A mark 40
  // wide takes 52 with its gap, so the name gets 299 - 20 - 52 - 68 = 159.
  const QRect nameRect(textLeft, rect.top(), rect.right() - kSideMargin - markWidth - textLeft, rect.height());
  const QFont nameFont = DefaultStyle::systemFont(kNameFontSize);
  painter->setFont(nameFont);
  painter->setPen(palette::mainText());
  painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(nameFont).elidedText(name_, Qt::ElideRight, std::max(0, nameRect.width())));
  if (!editMark_.isEmpty()) {
    painter->setFont(markFont);
    painter->setPen(palette::inkFaint());
    painter->drawText(QRect(rect.right() - kSideMargin - markWidth, rect.top(), markWidth, rect.height()),
                      Qt::AlignRight | Qt::AlignVCenter, editMark_);
  }
  if (!lastRow) {
    // The line starts under the name, not the avatar, and lies on the row's own last pixel line,
    // so no neighbour paints over it.
    painter->fillRect(QRect(textLeft, rect.bottom(), rect.right() - textLeft, 1), palette::black(0.05));
  }
  painter->restore();
}
