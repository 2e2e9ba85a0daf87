/*
 * Shows a logo of fixed size in the middle of a pane filled with the window colour; everything is
 * built once in the constructor, and the layout keeps the logo centred as the pane is resized.
 */
#include "ui/shell/WelcomeViewControler.h"

#include <QPalette>
#include <QVBoxLayout>

#include "ui/foundation/DisableDropDragImageView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

WelcomeViewControler::WelcomeViewControler(QWidget* parent) : QWidget(parent) {
  setupUi();
}

void WelcomeViewControler::setupUi() {
  setObjectName(QStringLiteral("WelcomeViewControler"));
  widgetcolors::fillWindow(this, palette::windowBackground());

  logoImageView_ = new DisableDropDragImageView(this);
  logoImageView_->setObjectName(QStringLiteral("logoImageView"));
  logoImageView_->setFixedSize(160, 160);
  logoImageView_->setImage(StyleUtil::getImageByName(QStringLiteral("login_logo")));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // This stretch and the one after the logo share the spare height equally, which centres it
  // vertically; the alignment flag does the same horizontally.
  layout->addStretch();
  layout->addWidget(logoImageView_, 0, Qt::AlignHCenter);
  layout->addStretch();
}
