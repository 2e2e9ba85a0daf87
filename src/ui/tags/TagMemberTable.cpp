/*
 * Paints a list of people and groups through one delegate that binds a single reused cell afresh
 * for each row. The table answers row count, binding and lookup by asking `shownMembers` each
 * time, so no member list is kept here. A person is painted by the cell itself, while a group is
 * drawn by the delegate from what groupLook returns. Photos of both kinds pass through rowPicture,
 * which gives what the loader has now and repaints the viewport when a late one arrives.
 */
#include "ui/tags/TagMemberTable.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupInfo.h"
#include "ui/forward/ContactChooseTableRowView.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/RoundAvatarPaint.h"
#include "ui/foundation/StyleUtil.h"

namespace {

class Delegate : public QStyledItemDelegate {
 public:
  // A late photo answered to the cell itself is not waited for: the next paint binds the cell
  // anew, and the list repaints when the loader's row picture arrives.
  explicit Delegate(TagMemberTable* table) : QStyledItemDelegate(table), table_(table) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    ContactChooseTableRowView rowView;
    rowView.setMouseInside(option.state.testFlag(QStyle::State_MouseOver));
    rowView.drawBackground(painter, option.rect);
    // Needed for group rows too: paintGroup takes the avatar box and the button's place, image and
    // hidden state from the cell as bound here.
    table_->bindCell(cell_, index.row());
    const std::optional<tags::Member> member = table_->memberAt(index.row());
    // Both the variant's kind and the pointer inside it are tested, so a row out of range, a
    // person or a null group falls through to the cell's own painting.
    const auto* group = member ? std::get_if<tags::GroupRef>(&*member) : nullptr;
    if (!group || !*group) return cell_.paint(painter, option.rect);
    paintGroup(painter, option.rect, table_->groupLook(*group));
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(std::max(1, option.rect.width()), table_->rowHeight);
  }

 private:
  // The member row's layout with the group's avatar and name.
  void paintGroup(QPainter* painter, const QRect& rect, const TagMemberTable::GroupLook& look) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF avatar(cell_.avatarRect(rect));
    roundavatar::paint(painter, avatar, look.picture, false, look.initialsColor, look.initials,
                       DefaultStyle::systemFont(look.initials.size() > 1 ? 15 : 16, true));
    const QRect button = cell_.deleteBtnRect(rect);
    if (!cell_.deleteBtnHidden()) {
      const QImage image = StyleUtil::getImageByName(cell_.deleteBtnImage());
      if (!image.isNull()) painter->drawImage(QRectF(button), image);
    }
    // The gap between avatar and name repeats the cell's side margin.
    const qreal x = avatar.right() + cell_.avatarSide();
    // The name ends 8 short of the button, or at the trailing margin when the button is hidden.
    // The clamp to 0 below keeps a very narrow row from giving a negative text width.
    const qreal right =
        cell_.deleteBtnHidden() ? rect.right() - GroupMemberCellView::kButtonTrailing : button.left() - 8;
    const QFont font = DefaultStyle::systemFont(16);
    painter->setFont(font);
    painter->setPen(StyleUtil::colorWithHex(GroupMemberCellView::kNameColor));
    const QRectF nameBox(x, rect.top(), std::max<qreal>(0, right - x), rect.height());
    painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(font).elidedText(look.name, Qt::ElideRight, nameBox.width()));
    // QRect's bottom() is top + height - 1, so the line stays inside its own row: with top 0 and
    // height 60 it fills 59 to 60.
    painter->fillRect(QRectF(x, rect.bottom(), rect.right() - x, 1),
                      StyleUtil::colorWithHex(GroupMemberCellView::kLineColor));
    painter->restore();
  }

  TagMemberTable* table_;
  // Mutable because paint() is const. It holds the last bound row and means nothing before
  // bindCell has run.
  mutable GroupMemberCellView cell_;
};

}  // namespace

TagMemberTable::TagMemberTable(QWidget* parent) : GroupMemberTable(parent) {
  setItemDelegate(new Delegate(this));
  // Hover tracking on the viewport is what gives paint() its mouse-over state.
  viewport()->setAttribute(Qt::WA_Hover);
  numberOfRows = [this] { return shownMembers ? static_cast<int>(shownMembers().size()) : 0; };
  viewForRow = [this](GroupMemberCellView& cell, int row) {
    // Set before the lookup, so that a row without a member still has the right avatar layout.
    cell.type = avatarType;
    const std::optional<tags::Member> member = memberAt(row);
    if (!member) return;
    if (const auto* contact = std::get_if<tags::ContactRef>(&*member); contact && *contact) {
      // The row's cell is bound anew for every paint, so the photo comes from the loader's
      // in-memory row pictures rather than from a late answer kept in the cell.
      cell.setContactData(*contact, false, rowPicture((*contact)->photoKey));
    } else {
      cell.enableFakeButtonCursor(groupRowsPointingHand);
    }
  };
}

// The list is fetched once, so the range check and the access see the same rows even if the
// owner's answer changes between calls.
std::optional<tags::Member> TagMemberTable::memberAt(int row) const {
  if (!shownMembers) return std::nullopt;
  const QList<tags::Member> shown = shownMembers();
  if (row < 0 || row >= shown.size()) return std::nullopt;
  return shown.at(row);
}

QImage TagMemberTable::rowPicture(const QString& photoKey) const {
  if (filetransfer::AvatarLoader::isNoPhotoKey(photoKey)) return QImage();
  // The answer may come after the table is gone, hence the weak pointer. The const_cast is there
  // because update() is not const; no member of the table changes.
  QPointer<TagMemberTable> weak(const_cast<TagMemberTable*>(this));
  return filetransfer::AvatarLoader::instance().rowAvatarImage(photoKey, [weak](const QImage& image) {
    if (weak && !image.isNull()) weak->viewport()->update();
  });
}

TagMemberTable::GroupLook TagMemberTable::groupLook(const tags::GroupRef& group) const {
  GroupLook look;
  if (!group) return look;
  look.name = group->groupName;
  // A group without an id takes the colour of id 0, and one without a name shows "G", so the
  // avatar has initials to draw.
  const qint64 groupId = group->groupId.value_or(0);
  look.initials = group->groupName.isEmpty() ? QStringLiteral("G") : MiscUtil::leadingCharacters(group->groupName, 2);
  look.initialsColor = StyleUtil::getAvatarBGColor(groupId);
  look.picture = rowPicture(group->photoKey);
  return look;
}
