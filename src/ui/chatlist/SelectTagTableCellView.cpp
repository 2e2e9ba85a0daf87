#include "ui/chatlist/SelectTagTableCellView.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {
constexpr int kCheckSize = 20;
constexpr int kLeading = 16;
constexpr int kSpacing = 12;
}  // namespace

SelectTagTableCellView::SelectTagTableCellView() {
  prepareForReuse();
}

QString SelectTagTableCellView::textForTagModel(const TagModelPtr& tagModel) {
  if (!tagModel) return QStringLiteral("");
  switch (tagModel->type) {
    case TagModel::kTypeAll:
      return foundation::localized(QStringLiteral("All"));
    case TagModel::kTypeTag:
      return tagModel->tag && !tagModel->tag->tag_name.isNull() ? tagModel->tag->tag_name : QStringLiteral("");
    case TagModel::kTypeGroups:
      return foundation::localized(QStringLiteral("title_group"));
    case TagModel::kTypeSecretChats:
      return foundation::localized(QStringLiteral("Secret Chat"));
    case TagModel::kTypeFriends:
      return foundation::localized(QStringLiteral("Friend"));
    default:
      return QStringLiteral("");
  }
}

void SelectTagTableCellView::prepareForReuse() {
  tagModel_.reset();
  tagNameText_ = QStringLiteral("");
  setIsCurrent(false);
}

void SelectTagTableCellView::setTagModel(const TagModelPtr& tagModel) {
  tagModel_ = tagModel;
  tagNameText_ = textForTagModel(tagModel);
}

void SelectTagTableCellView::setIsCurrent(bool isCurrent) {
  isCurrent_ = isCurrent;
  checkImageName_ = isCurrent ? kRadioOnImage : kRadioOffImage;
}

void SelectTagTableCellView::paint(QPainter* painter, const QRect& rect) const {
  painter->save();
  const QRect check(rect.left() + kLeading, rect.center().y() - kCheckSize / 2 + 1, kCheckSize, kCheckSize);
  const QImage image = StyleUtil::getImageByName(checkImageName_);
  if (!image.isNull()) {
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(check, image);
  }
  QFont font;
  font.setPixelSize(15);
  painter->setFont(font);
  painter->setPen(palette::mainText());
  const QRect text(check.right() + kSpacing, rect.top(), rect.right() - check.right() - kSpacing - kLeading,
                   rect.height());
  painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(font).elidedText(tagNameText_, Qt::ElideRight, text.width()));
  // The bottom line between rows.
  painter->setPen(palette::separator());
  painter->drawLine(text.left(), rect.bottom(), rect.right(), rect.bottom());
  painter->restore();
}
