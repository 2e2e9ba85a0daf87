/*
 * Draws the rows of the search table straight from the view's current row list; the model index
 * supplies only the row number. sizeHint picks one of two fixed heights, and paint picks a look by
 * testing header, message id, result kind and section in that order. Headers and the ID row are
 * drawn by helpers here, the rest by chat and contact cells built for a single call. Messages come
 * from the view's shownMessage, which can have none yet, so a row may be painted again once its
 * message is read.
 */
#include "ui/search/SearchResultRows.h"

#include <QPainter>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "platform/Format.h"
#include "ui/chatlist/ChatTableCellView.h"
#include "ui/contacts/ContactTableCellView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/search/SearchTexts.h"
#include "ui/search/SearchViewController.h"

namespace searchrows {

namespace {

QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}

// The title stops 40 pixels short of the right edge, which leaves room for the arrow. In a row
// from 0 to 299 the title spans 16 to 259 and the 16-pixel arrow starts at 267. A missing image
// leaves just the title.
void paintHeader(QPainter* painter, const QRect& rect, const QString& title, bool collapsed, const QFont& base) {
  painter->fillRect(rect, palette::windowBackground());
  QFont font = base;
  font.setPixelSize(13);
  font.setBold(true);
  painter->setFont(font);
  painter->setPen(palette::mutedText());
  painter->drawText(rect.adjusted(16, 0, -40, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
  const QImage arrow = StyleUtil::getImageByName(collapsed ? kCollapsedImage : kExpandedImage);
  if (!arrow.isNull()) painter->drawImage(QRect(rect.right() - 32, rect.center().y() - 8, 16, 16), arrow);
}

void paintIdRow(QPainter* painter, const QRect& rect, const QString& text, const QFont& base) {
  const QImage icon = StyleUtil::getImageByName(kIdRowImage);
  // Uses the contact cell's own avatar metrics, so the icon lines up with the avatars of the
  // contact rows below it.
  const QRect avatar(rect.left() + ContactTableCellView::kAvatarLeading,
                     rect.center().y() - ContactTableCellView::kAvatarSize / 2, ContactTableCellView::kAvatarSize,
                     ContactTableCellView::kAvatarSize);
  if (!icon.isNull()) painter->drawImage(avatar, icon);
  QFont font = base;
  font.setPixelSize(14);
  painter->setFont(font);
  painter->setPen(palette::mainText());
  // adjusted() takes offsets while avatar.right() is a position, so the row's left edge is
  // subtracted. The text then begins 12 pixels past the avatar's last pixel, wherever the row
  // starts.
  const QRect label = rect.adjusted(avatar.right() + 12 - rect.left(), 0, -12, 0);
  painter->drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                    painter->fontMetrics().elidedText(text, Qt::ElideRight, label.width()));
}

}  // namespace

SearchRowPainter::SearchRowPainter(SearchViewController& owner, QObject* parent)
    : QStyledItemDelegate(parent), owner_(owner) {}

// The heights match those the model gives for its size hint role. An index past the list gets the
// plain row height instead of reading out of range.
QSize SearchRowPainter::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto& rows = owner_.rows();
  const bool header = index.row() < rows.size() && rows.at(index.row()).header;
  return {option.rect.width(), header ? SearchViewController::kHeaderHeight : SearchViewController::kRowHeight};
}

void SearchRowPainter::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto& rows = owner_.rows();
  // Returns before save(), so each save() below is still paired with the restore() at the end.
  if (index.row() >= rows.size()) return;
  const SearchViewController::Row& row = rows.at(index.row());
  const QRect rect = option.rect;
  const bool hovered = option.state & QStyle::State_MouseOver;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setClipRect(rect);
  using Kind = globalsearch::Result::Kind;
  const QString text = owner_.searchText();
  if (row.header) {
    paintHeader(painter, rect, owner_.headerText(row.section), owner_.collapsedSections().contains(row.section),
                option.font);
  } else if (row.messageId) {
    // Painted once its record has been read.
    if (const auto message = owner_.shownMessage(row)) {
      // This test must come before the section test: a message-mode row also belongs to the chats
      // section and would otherwise be painted as the room's summary.
      ChatTableCellView cell;
      cell.setDisplayNameDelegate(&owner_);
      cell.setSelectMode(false);
      cell.setSearchMessage(message, text);
      cell.paint(painter, rect, hovered, false, false);
    }
  } else if (row.result.kind == Kind::SearchById) {
    if (hovered) painter->fillRect(rect, hex(DNMR_HEX_INK_HOVER));
    paintIdRow(
        painter, rect,
        platform::stringWithFormat(foundation::localized(searchtexts::kSearchIdRow), MiscUtil::getAppName(), text),
        option.font);
  } else if (row.section == globalsearch::kChats) {
    // A result holds a room or a group, and the room is tried first. With three matches the cell
    // gets the count 3 and no message; with exactly one it also gets that message, if already
    // read.
    ChatTableCellView cell;
    cell.setDisplayNameDelegate(&owner_);
    if (row.result.room)
      cell.setData(chatlist::ChatListRow(row.result.room), false);
    else
      cell.setData(chatlist::ChatListRow(row.result.group), false);
    cell.setSearchMatches(row.result.messageIds.size(), owner_.shownMessage(row), text);
    cell.paint(painter, rect, hovered, false, false);
  } else {
    if (hovered) painter->fillRect(rect, hex(DNMR_HEX_INK_HOVER));
    // The cell takes whichever of contact, group or the room's own contact comes first. A room
    // without a contact sets no data. Hover is filled in above because paint() here takes no hover
    // flag.
    ContactTableCellView cell;
    cell.setSearchText(text);
    if (row.result.contact)
      cell.setData(ContactTableCellView::Record(row.result.contact), false);
    else if (row.result.group)
      cell.setData(ContactTableCellView::Record(row.result.group), false);
    else if (row.result.room && row.result.room->ownContact)
      cell.setData(ContactTableCellView::Record(row.result.room->ownContact), false);
    cell.paint(painter, rect);
  }
  painter->restore();
}

}  // namespace searchrows

namespace searchrows {

// The priority builds these names before static objects that have none, in other source files too,
// so such objects may use them while being constructed.
[[gnu::init_priority(101)]] const QString kIdRowImage = QStringLiteral("image_official_search_id");
[[gnu::init_priority(101)]] const QString kCollapsedImage =
    QStringLiteral("icon_chevron_down_secondary_regular_16_light");
[[gnu::init_priority(101)]] const QString kExpandedImage = QStringLiteral("icon_chevron_up_secondary_regular_16_light");

}  // namespace searchrows
