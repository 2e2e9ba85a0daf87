/*
 * Builds three rows from check items stacked in a column, each item wired to a closure of its row.
 * A click travels from the item's button through fullBtnPressed to that closure, by which time the
 * item has already flipped its mark. The rows keep no decision of their own: the host sets the
 * states and redraws the marks. The link row also has an update button, whose height and
 * visibility follow qrCodeEnabled through updateQrCodeState().
 */
#include "ui/groupmanage/rows/GroupManagementRows.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/groupmanage/rows/CheckListItemView.h"

namespace {

// An item whose click calls the cell's closure named by `member`, the cell held weakly.
template <class Cell>
CheckListItemView* item(Cell* cell, QVBoxLayout* layout, const char* titleKey, std::function<void()> Cell::*member) {
  // The closure is looked up through the member pointer at the moment of the click, so the host
  // may set or replace it after the row is built. While it is empty, a click just flips the mark.
  // Replacing the item's own fullBtnPressed would cut the row's closure off.
  auto* view = new CheckListItemView(cell);
  view->titleLabel->setText(foundation::localized(QLatin1String(titleKey)));
  QPointer<Cell> weak(cell);
  view->fullBtnPressed = [weak, member] {
    if (weak && ((*weak).*member)) ((*weak).*member)();
  };
  layout->addWidget(view);
  return view;
}

// Takes text that is already localized, unlike item(), which takes a key and looks it up itself.
QLabel* description(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPixelSize(12);
  label->setFont(font);
  widgetcolors::setTextColor(label, palette::secondaryText());
  return label;
}

QVBoxLayout* column(QWidget* cell, int bottom) {
  auto* layout = new QVBoxLayout(cell);
  layout->setContentsMargins(24, 8, 24, bottom);
  layout->setSpacing(6);
  return layout;
}

}  // namespace

// The items appear in the order in which they are made here. The names do not all match:
// deleteMemberItemView reports through removeMemberItemPressed.
GroupManagementPermissionCellView::GroupManagementPermissionCellView(QWidget* parent) : DefaultTableCellView(parent) {
  using Cell = GroupManagementPermissionCellView;
  QVBoxLayout* layout = column(this, 16);
  editPhotoItemView = item(this, layout, "Edit Profile Photo", &Cell::editPhotoItemPressed);
  editNameItemView = item(this, layout, "Edit Group Name", &Cell::editNameItemPressed);
  addMemberItemView = item(this, layout, "Add Members", &Cell::addMemberItemPressed);
  deleteMemberItemView = item(this, layout, "Remove Members", &Cell::removeMemberItemPressed);
  createPostItemView = item(this, layout, "Create or Edit Posts", &Cell::createPostItemPressed);
  allowRemindItemView = item(this, layout, "Allow Remind others", &Cell::allowRemindItemPressed);
  privateChatItemView = item(this, layout, "Allow members to chat privately", &Cell::privateChatItemPressed);
  privateChatDescLabel = description(this, foundation::localized(QStringLiteral("item_private_msg_permission_desc")));
  // The indent of 28 is the check box's 20 plus the item's spacing of 8, so the description starts
  // under the title text and not under the box.
  privateChatDescLabel->setContentsMargins(28, 0, 0, 0);
  layout->addWidget(privateChatDescLabel);
  createSubGroupItemView = item(this, layout, "group_setting_right_create_subgroup", &Cell::createSubGroupItemPressed);
  createPrivateSubGroupItemView =
      item(this, layout, "group_setting_right_create_private_subgroup", &Cell::createPrivateSubGroupItemPressed);
}

GroupBanAllMemberTableCellView::GroupBanAllMemberTableCellView(QWidget* parent) : DefaultTableCellView(parent) {
  QVBoxLayout* layout = column(this, 8);
  // The mark starts off. This row has no update method, so the host sets isChecked on the item and
  // calls its updateCheckImage().
  bannAllMemberCheckItemView =
      item(this, layout, "Ban all members", &GroupBanAllMemberTableCellView::bannAllMemberCheckPressed);
  descriptionTextField = description(
      this, foundation::localized(
                QStringLiteral("After enabling it, the chatroom will prevent members from talking to each other.")));
  descriptionTextField->setContentsMargins(28, 0, 0, 0);
  layout->addWidget(descriptionTextField);
}

GroupManagementQrCodeCellView::GroupManagementQrCodeCellView(QWidget* parent) : DefaultTableCellView(parent) {
  QVBoxLayout* layout = column(this, 25);
  qrCodeCheckItemView =
      item(this, layout, "Invite by link or by QR code", &GroupManagementQrCodeCellView::qrCodeCheckPressed);
  updateBtnView = new QWidget(this);
  // The object name limits the style rule to this box; without the selector the border would be
  // passed on to the label inside. A plain QWidget needs WA_StyledBackground to paint such a
  // style.
  updateBtnView->setObjectName(QStringLiteral("updateBtnView"));
  updateBtnView->setAttribute(Qt::WA_StyledBackground, true);
  updateBtnView->setStyleSheet(
      QStringLiteral("#updateBtnView { border: 1px solid #" DNMR_HEX_BUTTON_BORDER "; border-radius: 8px; }"));
  // The button lies over the label; both fill the box.
  auto* inside = new QStackedLayout(updateBtnView);
  inside->setStackingMode(QStackedLayout::StackAll);
  updateBtnLabel = new QLabel(foundation::localized(QStringLiteral("Update Invite Link")), updateBtnView);
  QFont font = updateBtnLabel->font();
  font.setPixelSize(14);
  updateBtnLabel->setFont(font);
  updateBtnLabel->setAlignment(Qt::AlignCenter);
  widgetcolors::setTextColor(updateBtnLabel, palette::mainText());
  inside->addWidget(updateBtnLabel);
  updateBtn = new CursorButton(updateBtnView);
  updateBtn->setFlat(true);
  updateBtn->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  inside->addWidget(updateBtn);
  // With StackAll both widgets stay visible and the current one is raised, so the button has to be
  // current to receive the clicks.
  inside->setCurrentWidget(updateBtn);
  connect(updateBtn, &QPushButton::clicked, this, &GroupManagementQrCodeCellView::onUpdateBtn);
  layout->addWidget(updateBtnView);
  // Starts collapsed, in line with qrCodeEnabled being false.
  updateBtnView->setFixedHeight(0);
  updateBtnView->setVisible(false);
}

void GroupManagementQrCodeCellView::updateQrCodeState() {
  // Overwrites whatever a click did to the mark, so a change the host refused is undone here as
  // well.
  qrCodeCheckItemView->isChecked = qrCodeEnabled;
  qrCodeCheckItemView->updateCheckImage();
  const int height = qrCodeEnabled ? kUpdateButtonHeight : 0;
  updateBtnView->setFixedHeight(height);
  // Hiding the box besides giving it no height also takes its spacing out of the column.
  updateBtnView->setVisible(height > 0);
}

int GroupManagementQrCodeCellView::updateBtnHeight() const {
  // setFixedHeight() sets the maximum at once, so this gives 40 or 0 even before the layout has
  // run, when height() could still be the old value.
  return updateBtnView->maximumHeight();
}

void GroupManagementQrCodeCellView::onUpdateBtn() {
  if (updateBtnPressed) updateBtnPressed();
}
