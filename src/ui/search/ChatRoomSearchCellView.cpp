/*
 * Paints a search result straight onto the list: a round avatar, then either a chat hit with name,
 * date and highlighted excerpt, or a vertically centred name. The row's data is read from the
 * index by role. A picture missing from memory is requested during painting, and its arrival
 * repaints the viewport, which runs paint() again and picks it up.
 */
#include "ui/search/ChatRoomSearchCellView.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>

#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/AvatarInitials.h"
#include "core/foundation/BundleEx.h"
#include "core/search/SearchResultText.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RoundAvatarPaint.h"
#include "ui/foundation/StyleUtil.h"

namespace {

const QString kYourselfKey = QStringLiteral("(Yourself)");

QFont sized(QFont font, int pixels, bool bold = false) {
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// The excerpt on one line, elided at the end, its match bold on yellow.
void drawExcerpt(QPainter* painter, const QRectF& rect, const searchtext::Excerpt& excerpt, const QFont& font) {
  // A newline is swapped for one space, character for character, so the match offsets stay right:
  // in "ab\ncd" a match at 3 is still at 3.
  QString text = excerpt.text;
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  QTextLayout layout(text, font);
  QList<QTextLayout::FormatRange> formats;
  if (excerpt.matchLength > 0 && excerpt.matchStart >= 0) {
    QTextLayout::FormatRange match;
    match.start = static_cast<int>(excerpt.matchStart);
    match.length = static_cast<int>(excerpt.matchLength);
    // The font must be sized in pixels, since pixelSize() is -1 for one sized in points.
    match.format.setFont(sized(font, font.pixelSize(), true));
    match.format.setBackground(palette::searchMatch());
    formats << match;
  }
  layout.setFormats(formats);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  // The huge width keeps the text from wrapping; the clip rectangle below cuts what runs past the
  // right edge.
  if (line.isValid()) line.setLineWidth(1e6);
  layout.endLayout();
  painter->save();
  painter->setClipRect(rect);
  painter->setPen(palette::mainText());
  layout.draw(painter, QPointF(rect.left(), rect.top() + (rect.height() - line.height()) / 2));
  painter->restore();
}

}  // namespace

QImage ChatRoomSearchCellView::rowPicture(const QString& photoKey) const {
  if (filetransfer::AvatarLoader::isNoPhotoKey(photoKey)) return QImage();
  // A picture that is not in memory yet comes later: the list paints its row again then.
  QPointer<QAbstractItemView> list(qobject_cast<QAbstractItemView*>(parent()));
  // The view is held by a QPointer because the answer may come after it is destroyed. A null image
  // triggers no repaint, as painting again would only request the same picture once more. The
  // delegate's parent must be the view, or nothing is repainted.
  return filetransfer::AvatarLoader::instance().rowAvatarImage(photoKey, [list](const QImage& image) {
    if (list && !image.isNull()) list->viewport()->update();
  });
}

QSize ChatRoomSearchCellView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), chatroomsearchcell::kRowHeight};
}

void ChatRoomSearchCellView::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  const auto row = index.data(chatroomsearchcell::kRowRole).value<ChatRoomSearchDataModelPtr>();
  // Returns before save(), so the painter's state stack stays balanced.
  if (!row) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRectF rect = option.rect;
  if (index.data(chatroomsearchcell::kMarkedRole).toBool()) painter->fillRect(rect, palette::selectedBackground());
  const QRectF avatar(rect.left() + 12, rect.top() + 10, 32, 32);
  const QString initials = foundation::personInitials(row->displayName);
  roundavatar::paint(painter, avatar, rowPicture(row->photoKey), false,
                     StyleUtil::getAvatarBGColorByAccountName(row->accountName), initials,
                     sized(option.font, 13, true));
  // Text starts 12 + 32 + 10 = 54 pixels from the row's left edge.
  const qreal left = avatar.right() + 10;
  const qreal right = rect.right() - 12;
  if (row->isChatResult) {
    QString date;
    if (row->date)
      date = searchtext::dateText(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(*row->date)),
                                  QDateTime::currentDateTime());
    painter->setFont(sized(option.font, 12));
    painter->setPen(palette::secondaryText());
    const QRectF timeRect(left, rect.top() + 6, right - left, 18);
    painter->drawText(timeRect, Qt::AlignRight | Qt::AlignVCenter, date);
    // Measured while the 12 pixel date font is still set. With 300 pixels between left and right
    // and a 40 pixel date, 48 are reserved and the name gets 252; without a date only the 8 pixel
    // gap is taken.
    const qreal timeWidth = painter->fontMetrics().horizontalAdvance(date) + 8;
    painter->setFont(sized(option.font, 13));
    painter->setPen(DefaultStyle::greenTextColor());
    const QRectF topRect(left, rect.top() + 6, right - left - timeWidth, 18);
    painter->drawText(topRect, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(row->displayName, Qt::ElideRight, int(topRect.width())));
    drawExcerpt(painter, QRectF(left, rect.top() + 26, right - left, 20),
                searchtext::excerpt(row->resultText, row->searchText), sized(option.font, 13));
  } else {
    painter->setFont(sized(option.font, 13));
    const QRectF nameRect(left, rect.top(), right - left, rect.height());
    painter->setPen(palette::mainText());
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, row->displayName);
    if (row->isSelf) {
      // The trailing space is measured too, so the label starts one space after the name: a 70
      // pixel name and a 4 pixel space shift it by 74.
      const qreal width = painter->fontMetrics().horizontalAdvance(row->displayName + QLatin1Char(' '));
      painter->setPen(palette::secondaryText());
      painter->drawText(nameRect.adjusted(width, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        foundation::localized(kYourselfKey));
    }
  }
  painter->restore();
}
