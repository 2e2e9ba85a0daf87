/*
 * Builds the section header and turns its three buttons into delegate calls. The constructor makes
 * the children without positions, and resizeEvent places them by the current width. Collapsed
 * state goes one way: the host calls setIsCollapsed, which stores the flag and swaps the arrow
 * picture, while the rows below are left to the host. A button click passes on roomInfo, so the
 * host has to set both roomInfo and delegate before a click can have an effect.
 */
#include "ui/groupmanage/rows/GroupTableHeadView.h"

#include <QLabel>

#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

namespace grouprows {

namespace {

CursorButton* imageButton(QWidget* parent, const char* image) {
  auto* button = new CursorButton(parent);
  button->setFlat(true);
  button->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(QLatin1String(image)))));
  button->setFixedSize(20, 20);
  button->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  // An explicit hide keeps the button out of sight when the header itself is shown; the host has
  // to show it.
  button->hide();
  return button;
}

QWidget* line(QWidget* parent, const char* hex) {
  auto* view = new QWidget(parent);
  widgetcolors::setBackground(view, StyleUtil::colorWithHex(QLatin1String(hex)));
  view->setFixedHeight(1);
  return view;
}

}  // namespace

GroupTableHeadView::GroupTableHeadView(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(kHeight);
  headerLabel = new QLabel(this);
  // Section titles and tag names: never read as markup.
  headerLabel->setTextFormat(Qt::PlainText);
  QFont font = headerLabel->font();
  font.setPixelSize(14);
  headerLabel->setFont(font);
  widgetcolors::setTextColor(headerLabel, palette::statusText());
  arrowImageView = new QLabel(this);
  arrowImageView->setFixedSize(16, 16);
  uplineView = line(this, DNMR_HEX_FIELD_BORDER);
  bottomlineView = line(this, DNMR_HEX_HEAD_LINE);
  bottomlineView->hide();
  broadcastBtn = imageButton(this, "icon_tag_announce");
  addTagBtn = imageButton(this, "icon_tag_add");
  deleteBtn = imageButton(this, "icon_tag_delete");
  connect(broadcastBtn, &QPushButton::clicked, this, &GroupTableHeadView::onBroadcastBtn);
  connect(addTagBtn, &QPushButton::clicked, this, &GroupTableHeadView::onAddTagBtn);
  connect(deleteBtn, &QPushButton::clicked, this, &GroupTableHeadView::onDeleteBtn);
  // Comes last because it sets a pixmap on arrowImageView, which has to exist by then.
  setIsCollapsed(false);
}

void GroupTableHeadView::setIsCollapsed(bool collapsed) {
  collapsed_ = collapsed;
  arrowImageName_ = collapsed ? QStringLiteral("icon_chevron_down_secondary_regular_16_light")
                              : QStringLiteral("icon_chevron_up_secondary_regular_16_light");
  arrowImageView->setPixmap(QPixmap::fromImage(StyleUtil::getImageByName(arrowImageName_)));
}

// Hides the arrow and keeps the flag; refusing the click on such a section is up to the host.
void GroupTableHeadView::setUncollapsible(bool uncollapsible) {
  uncollapsible_ = uncollapsible;
  arrowImageView->setVisible(!uncollapsible);
}

void GroupTableHeadView::onBroadcastBtn() {
  if (roomInfo.isValid() && delegate) delegate->pressedBroadcastBtn(roomInfo);
}

void GroupTableHeadView::onAddTagBtn() {
  if (roomInfo.isValid() && delegate) delegate->pressedAddTagBtn(roomInfo);
}

void GroupTableHeadView::onDeleteBtn() {
  if (roomInfo.isValid() && delegate) delegate->pressedDeleteTagBtn(roomInfo);
}

void GroupTableHeadView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  uplineView->setGeometry(0, 0, width(), 1);
  bottomlineView->setGeometry(0, height() - 1, width(), 1);
  headerLabel->setGeometry(16, 0, width() - 120, height());
  arrowImageView->move(width() - 32, (height() - 16) / 2);
  // The buttons fill fixed slots from the right, 24 pixels apart (20 for the button, 4 for the
  // gap). At width 300 delete sits at 240, add at 216 and broadcast at 192, with the arrow at 268.
  // A hidden button keeps its slot empty, so the others do not move.
  int x = width() - 60;
  for (CursorButton* button : {deleteBtn, addTagBtn, broadcastBtn}) {
    button->move(x, (height() - 20) / 2);
    x -= 24;
  }
}

}  // namespace grouprows
