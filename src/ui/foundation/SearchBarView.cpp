/*
 * Builds the search field's widgets and layouts once in the constructor, then leaves colours,
 * font, shadow, placeholder and icon to applyStyle(). That method replaces values and adds no
 * widgets, so it can run again at any time after construction.
 */
#include "ui/foundation/SearchBarView.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

const QString kPlaceholderKey = QStringLiteral("btn_search");
const QString kSearchImage = QStringLiteral("icon_chatlist_search");
constexpr int kCornerRadius = 12;
constexpr int kFontSize = 15;

}  // namespace

SearchBarView::SearchBarView(QWidget* parent) : QWidget(parent) {
  auto* outer = new QHBoxLayout(this);
  // Leaves 4 px of this widget around the card, where the shadow can show.
  outer->setContentsMargins(4, 4, 4, 4);
  bgView_ = new QWidget(this);
  // The style sheet in applyStyle() selects the card by this name; change both together. Selecting
  // by name also keeps the card's background and radius off the label and the field inside it.
  bgView_->setObjectName(QStringLiteral("searchBarCard"));
  bgView_->setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(bgView_);
  row->setContentsMargins(12, 6, 12, 6);
  row->setSpacing(8);
  searchImgView_ = new QLabel(bgView_);
  searchImgView_->setFixedSize(16, 16);
  searchImgView_->setScaledContents(true);
  textField_ = new QLineEdit(bgView_);
  textField_->setFrame(false);
  row->addWidget(searchImgView_);
  row->addWidget(textField_, 1);
  outer->addWidget(bgView_);
  applyStyle();
}

SearchBarView::~SearchBarView() = default;

void SearchBarView::applyStyle() {
  bgView_->setStyleSheet(
      QStringLiteral("#searchBarCard { background: #" DNMR_HEX_WHITE "; border-radius: %1px; }").arg(kCornerRadius));
  // Null on the first call; later calls find the effect set below and adjust it instead of
  // stacking or replacing it.
  auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(bgView_->graphicsEffect());
  if (!shadow) {
    shadow = new QGraphicsDropShadowEffect(bgView_);
    bgView_->setGraphicsEffect(shadow);
  }
  shadow->setBlurRadius(8);
  shadow->setOffset(0, 1);
  shadow->setColor(palette::panelShadow(0.25));

  QFont font = textField_->font();
  font.setPixelSize(kFontSize);
  font.setWeight(QFont::Normal);
  textField_->setFont(font);
  QPalette palette = textField_->palette();
  // The transparent base lets the card's white show through the field.
  palette.setColor(QPalette::Base, Qt::transparent);
  // The local variable doesn't hide the namespace: a name before :: is looked up among namespaces
  // and types only.
  palette.setColor(QPalette::Text, palette::mainText(1.0));
  palette.setColor(QPalette::PlaceholderText, palette::secondaryText());
  textField_->setPalette(palette);
  textField_->setPlaceholderText(foundation::localized(kPlaceholderKey));

  const QImage icon = StyleUtil::getImageByName(kSearchImage, palette::secondaryText());
  searchImgView_->setPixmap(QPixmap::fromImage(icon));
}
