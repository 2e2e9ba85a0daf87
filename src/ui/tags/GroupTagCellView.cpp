/*
 * Paints one tag row from a text and an image name held in the cell. setupTagName and
 * updateCheckImage derive those two from data and isSelectedTag, so a change to either shows only
 * after the matching call.
 */
#include "ui/tags/GroupTagCellView.h"

#include <QPainter>

#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {
constexpr int kIconSize = 20;
constexpr int kCheckSize = 20;
constexpr int kLeading = 16;
constexpr int kSpacing = 12;
}  // namespace

void GroupTagCellView::setupTagName() {
  tagNameText_ = data && !data->tag_name.isNull() ? data->tag_name : QStringLiteral("");
}

void GroupTagCellView::updateCheckImage() {
  checkImageName_ = isSelectedTag ? kCheckOnImage : kCheckOffImage;
}

void GroupTagCellView::prepareForReuse() {
  data.reset();
  setupTagName();
  isSelectedTag = false;
  updateCheckImage();
}

void GroupTagCellView::paint(QPainter* painter, const QRect& rect) const {
  painter->save();
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  // center() rounds down for an even height, hence the + 1: a 48 pixel row starting at 0 has its
  // centre at 23, so the icon starts at 14 and leaves 14 pixels above and below.
  const QRect icon(rect.left() + kLeading, rect.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
  const QImage iconImage = StyleUtil::getImageByName(kTagIconImage, iconTint);
  if (!iconImage.isNull()) painter->drawImage(icon, iconImage);
  const QRect check(rect.right() - kLeading - kCheckSize, rect.center().y() - kCheckSize / 2 + 1, kCheckSize,
                    kCheckSize);
  const QImage checkImage = StyleUtil::getImageByName(checkImageName_);
  if (!checkImage.isNull()) painter->drawImage(check, checkImage);
  // In a row 300 pixels wide the icon ends at 35 and the check starts at 263, so the text starts
  // at 47 and is 263 - 12 - 35 - 12 = 204 wide.
  const QRect text(icon.right() + kSpacing, rect.top(), check.left() - kSpacing - icon.right() - kSpacing,
                   rect.height());
  painter->setFont(DefaultStyle::systemFont(14));
  painter->setPen(palette::mainText());
  painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, tagNameText_);
  painter->restore();
}
