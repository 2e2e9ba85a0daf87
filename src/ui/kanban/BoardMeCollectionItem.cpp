/*
 * Draws one kanban tile and tells which part of it a point hits. The picture is prepared
 * separately: tilePicture chooses and crops it, and paint receives the result, so painting does no
 * cropping. Painting and hit testing share favoriteRect, which keeps the star's picture and its
 * clickable area together. Whether the kanban has a cover decides both the picture and the colours
 * of the texts and counter icons.
 */
#include "ui/kanban/BoardMeCollectionItem.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "core/kanban/BoardMeModelCellItem.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardMeTexts.h"

namespace {

constexpr double kTitleTop = 14;
constexpr double kAgeHeight = 18;
constexpr double kCounterHeight = 18;
constexpr double kCounterGap = 4;
constexpr double kCountersSpacing = 14;

// The title laid out in at most two lines, the last one elided.
void drawTitle(QPainter* painter, const QRectF& box, const QString& text, const QColor& color) {
  const QFont font = pixelFont(17);
  const QFontMetricsF metrics(font);
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QStringList lines;
  // createLine turns invalid when the text is used up, so a short title gives a single line and an
  // empty one may give none worth drawing.
  for (int n = 0; n < BoardMeCollectionItem::kTitleLines; ++n) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(box.width());
    const bool last = n == BoardMeCollectionItem::kTitleLines - 1;
    // The last line takes all the remaining text rather than its wrapped part, because only then
    // can elidedText see that it is too long. If "Plan for the spring release" wraps after "the",
    // the second line is given "spring release" and is shortened only if that does not fit.
    const QString piece = last ? text.mid(line.textStart()) : text.mid(line.textStart(), line.textLength());
    lines << (last ? metrics.elidedText(piece.simplified(), Qt::ElideRight, box.width()) : piece.trimmed());
  }
  layout.endLayout();
  painter->setFont(font);
  painter->setPen(color);
  double y = box.top();
  for (const QString& line : std::as_const(lines)) {
    painter->drawText(QRectF(box.left(), y, box.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += metrics.height();
  }
}

QImage named(const QString& name) {
  return StyleUtil::getImageByName(name);
}

}  // namespace

// Says that a cover is set, not that its image has been loaded.
bool BoardMeCollectionItem::hasCover(const KanbanData& kanban) {
  return !kanban.coverObject.isEmpty();
}

QString BoardMeCollectionItem::favoriteImageName(bool favorite) {
  return favorite ? QStringLiteral("icon_kanban_favorite_on") : QStringLiteral("icon_kanban_favorite_off");
}

QString BoardMeCollectionItem::menuTitleKey(bool favorite) {
  return favorite ? boardme::kRemoveFavoriteKey : boardme::kAddFavoriteKey;
}

// The star sits 12 in from the tile's top and right edges; in a tile 200 wide starting at 0, its
// right edge is at 188.
QRectF BoardMeCollectionItem::favoriteRect(const QRectF& tile) {
  return {tile.right() - 12 - kStarSide, tile.top() + 12, kStarSide, kStarSide};
}

// The star is tested before the tile, as it lies inside it and would otherwise never be hit.
BoardMeCollectionItem::Hit BoardMeCollectionItem::hitTest(const QRectF& tile, const QPointF& point) {
  if (!tile.contains(point)) return Hit::None;
  // A little slack around the star, as its button is larger than its picture.
  if (favoriteRect(tile).adjusted(-4, -4, 4, 4).contains(point)) return Hit::Favorite;
  return Hit::Tile;
}

QImage BoardMeCollectionItem::tilePicture(const BoardMeCellItem& item, const QImage& cover) {
  if (!item.data) return {};
  // A cover that is set but not loaded gives a null picture; the built-in background does not
  // stand in for it.
  const QImage source = hasCover(*item.data) ? cover : item.bgImage;
  // Cut at the screen's pixels, so that the tile shows it unscaled.
  const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  return source.isNull() ? QImage() : StyleUtil::cropItemImage(source, QSizeF(kItemSize) * ratio);
}

void BoardMeCollectionItem::paint(QPainter* painter, const QRectF& tile, const BoardMeCellItem& item,
                                  const QImage& picture, bool hovered) {
  if (!item.data) return;
  const KanbanData& kanban = *item.data;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  // Half a pixel inwards, so that the border's 1-wide pen covers whole pixels: on a tile starting
  // at 0 the line is centred on 0.5 and fills 0 to 1.
  const QRectF frame = tile.adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath rounded;
  rounded.addRoundedRect(frame, kCorner, kCorner);
  painter->fillPath(rounded, palette::windowBackground());

  // Picture: the cover (darkened, with a white title) wins over the built-in background.
  const bool coverShown = hasCover(kanban);
  // An inner save, so the rounded clip ends before the border is drawn; under it the outer half of
  // the line would be cut away.
  painter->save();
  painter->setClipPath(rounded);
  if (!picture.isNull()) painter->drawImage(tile, picture);
  // Depends on the cover being set and not on the picture, so the tile is already tinted while its
  // cover is missing, matching the white texts.
  if (coverShown) painter->fillPath(rounded, palette::mainText(0.2));
  painter->restore();

  painter->setPen(QPen(hovered ? palette::cardBorderHover() : palette::selectedBackground(), 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(rounded);

  // Unread dot before the title.
  double titleLeft = tile.left() + kInset;
  const QFontMetricsF titleMetrics(pixelFont(17));
  if (kanban.haveNewActivity()) {
    // Centred on the title's first line; the title then starts kDotSide + 6 further right.
    const QRectF dot(titleLeft, tile.top() + kTitleTop + (titleMetrics.height() - kDotSide) / 2, kDotSide, kDotSide);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette::danger());
    painter->drawEllipse(dot);
    titleLeft += kDotSide + 6;
  }
  const QRectF star = favoriteRect(tile);
  // The title stops 8 before the star, so the dot narrows it instead of pushing it under the star.
  const QRectF titleBox(titleLeft, tile.top() + kTitleTop, star.left() - 8 - titleLeft,
                        titleMetrics.height() * kTitleLines);
  drawTitle(painter, titleBox, item.topString, coverShown ? palette::white() : palette::mainText());
  painter->drawImage(star, named(favoriteImageName(item.favorite)));

  // Age line, then the counters along the bottom.
  const QFont small = pixelFont(13);
  const QFontMetricsF smallMetrics(small);
  painter->setFont(small);
  // The lower part is placed from the bottom up: counters kInset above the edge, the age line
  // ending 4 above them.
  const double countersTop = tile.bottom() - kInset - kCounterHeight;
  const QRectF age(tile.left() + kInset, countersTop - 4 - kAgeHeight, tile.width() - 2 * kInset, kAgeHeight);
  // Over a darkened cover every text is white, as the title is: dark text would not read there.
  const QColor onCover = palette::white();
  painter->setPen(coverShown ? onCover : palette::mainText());
  painter->drawText(age, Qt::AlignLeft | Qt::AlignVCenter,
                    smallMetrics.elidedText(item.subString(), Qt::ElideRight, age.width()));

  painter->setPen(coverShown ? onCover : palette::mutedText());
  double x = tile.left() + kInset;
  // Draws an icon and its number and moves x past them, so the order of the calls is the order
  // from left to right. A number 15 wide puts the next icon kIconSide + 4 + 15 + 14 further on.
  const auto counter = [&](const QString& icon, const QString& text) {
    const QRectF iconRect(x, countersTop + (kCounterHeight - kIconSide) / 2, kIconSide, kIconSide);
    painter->drawImage(iconRect, coverShown ? StyleUtil::getImageByName(icon, onCover) : named(icon));
    x += kIconSide + kCounterGap;
    const double width = smallMetrics.horizontalAdvance(text);
    painter->drawText(QRectF(x, countersTop, width + 1, kCounterHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
    x += width + kCountersSpacing;
  };
  // The card icon is always drawn: an unknown count leaves it without a number, while a count of
  // zero shows 0.
  counter(QStringLiteral("icon_kanban_kanbancard"),
          kanban.cardCount ? QString::number(*kanban.cardCount) : QString(QLatin1String("")));
  // An unknown count is treated as 0, and the expiry counter appears only from 1 upwards.
  const qint64 expiring = kanban.expireCardCount.value_or(0);
  if (expiring >= 1) counter(QStringLiteral("icon_kanban_expire"), QString::number(expiring));
  painter->restore();
}
