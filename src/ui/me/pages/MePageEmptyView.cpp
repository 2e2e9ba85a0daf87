/*
 * Builds the picture and two text lines shown in place of an empty list, parented to the caller's
 * widget and filled with the caller's palette.
 */
#include "ui/me/pages/MePageEmptyView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace mepages {

QWidget* makeEmptyView(QWidget* parent, const QPalette& palette, const QString& imageName, const QString& title,
                       const QString& subtitle) {
  auto* view = new QWidget(parent);
  view->setAutoFillBackground(true);
  view->setPalette(palette);
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(8);
  auto* image = new QLabel(view);
  image->setPixmap(StyleUtil::getPixmapByName(imageName, 120));
  image->setAlignment(Qt::AlignCenter);
  const auto label = [view](const QString& text, const QFont& font) {
    auto* line = new QLabel(text, view);
    line->setFont(font);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    QPalette p = line->palette();
    // The parameter named palette does not hide the palette namespace here, because a name before
    // :: is looked up only among namespaces, types and templates.
    p.setColor(QPalette::WindowText, palette::secondaryText());
    line->setPalette(p);
    return line;
  };
  layout->addStretch();
  layout->addWidget(image);
  layout->addWidget(label(title, DefaultStyle::systemFont(14, true)));
  layout->addWidget(label(subtitle, DefaultStyle::systemFont(12)));
  layout->addStretch(2);
  // An explicit hide keeps the view from appearing together with its parent; the owning page
  // decides when to show it.
  view->hide();
  return view;
}

}  // namespace mepages
