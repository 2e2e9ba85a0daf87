// The profile's bar of pills: the common groups for everyone, and for a group administrator
// looking at a member the role, the speaking ban and the removal, carried out by the opener.
// A pill's flag changes only once the opener reports that the service confirmed it; while the
// request is out the pill waits disabled.
#include <QGraphicsDropShadowEffect>
#include <QLabel>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "platform/Format.h"
#include "ui/chat/MemberInfoGroupDelegate.h"
#include "ui/contacts/profile/EditContactTexts.h"
#include "ui/contacts/profile/EditContactViewController.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

using namespace editcontact;

namespace {

const QString kDark = QStringLiteral(DNMR_HEX_MAIN_TEXT);
const QString kRed = QStringLiteral(DNMR_HEX_DANGER);

// The unchecked cast holds because the pills passed in come from makePill(), which creates
// LayerViews. Another kind of widget here would be undefined behaviour.
foundation::LayerView* layerOf(QWidget* pill) {
  return static_cast<foundation::LayerView*>(pill);
}

foundation::LayerView* makePill(QWidget* bar, const QString& name, bool bordered) {
  auto* pill = new foundation::LayerView(bar);
  pill->setObjectName(name);
  pill->setLayerCornerRadius(16);
  pill->setLayerBackgroundColor(palette::white());
  // The colour alone shows nothing, as the width is 0 from the next line on.
  // reloadGroupAdminOperatoinButtonStyle() sets the width to 1 to mark an active state.
  if (bordered) pill->setLayerBorderColor(palette::selectedBackground());
  pill->setLayerBorderWidth(0);
  auto* shadow = new QGraphicsDropShadowEffect(pill);
  shadow->setColor(palette::panelShadow(0.25));
  shadow->setBlurRadius(5.08 * 2);
  shadow->setOffset(0, -2.54);
  // The widget takes ownership of the effect and holds one at a time; setting another would delete
  // this shadow.
  pill->setGraphicsEffect(shadow);
  return pill;
}

// The pill's look: title, tinted icon and text colour.
void stylePillButton(CursorButton* button, const QString& title, const QString& image, const QString& tint) {
  const QColor color = StyleUtil::colorWithHex(tint);
  button->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(image, color))));
  button->setText(title);
  // The colour macro is joined to the literal at compile time and supplies the digits after the
  // '#'. The :disabled rule is what greys the text while a request is out.
  button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1; }"
                                       "QPushButton:disabled { color: #" DNMR_HEX_SECONDARY_TEXT "; }")
                            .arg(color.name()));
}

CursorButton* makePillButton(QWidget* pill) {
  auto* button = new CursorButton(pill);
  button->setFont(DefaultStyle::systemFont(12));
  button->setFlat(true);
  button->setIconSize(QSize(20, 20));
  return button;
}

}  // namespace

void EditContactViewController::configGroupAdminOperationView() {
  groupAdminOperationView = new QWidget(this);
  groupAdminOperationView->setObjectName(QStringLiteral("groupAdminOperationView"));
  // This offset matches a bar with two rows of pills; viewWillAppear() sets it again for the mode
  // in use.
  remarkToTStatusConstraint = 92;
  setAdminView = makePill(groupAdminOperationView, QStringLiteral("setAdminView"), true);
  groupBanView = makePill(groupAdminOperationView, QStringLiteral("groupBanView"), true);
  commonGroupView = makePill(groupAdminOperationView, QStringLiteral("commonGroupView"), true);
  removeMemberView = makePill(groupAdminOperationView, QStringLiteral("removeMemberView"), false);
  // Hidden until viewWillAppear() finds both the administrator view and viewShowRemoveUser set.
  removeMemberView->hide();

  setAdminButton = makePillButton(setAdminView);
  // A first icon only: the reload at the end of this method replaces it with the one for the
  // current role.
  setAdminButton->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(kRadioOffImage))));
  connect(setAdminButton, &QPushButton::clicked, this, [this] { onSetAdminButton(); });
  groupBanButton = makePillButton(groupBanView);
  connect(groupBanButton, &QPushButton::clicked, this, [this] { onGroupBanButton(); });
  commonGroupButton = makePillButton(commonGroupView);
  stylePillButton(commonGroupButton, foundation::localized(kJointGroupKey), kGroupImage, kDark);
  connect(commonGroupButton, &QPushButton::clicked, this, [this] { onCommonGroupAction(); });
  removeMemberButton = makePillButton(removeMemberView);
  stylePillButton(removeMemberButton, foundation::localized(kRemoveMembersKey), kMemberRemoveImage, kDark);
  connect(removeMemberButton, &QPushButton::clicked, this, [this] { onRemoveMemberBtn(); });

  // A child of the bar and not of the pill, so that it can stick out over the pill's top edge,
  // where layoutContent() puts it.
  bannedIconImageView = new QLabel(groupAdminOperationView);
  bannedIconImageView->setObjectName(QStringLiteral("bannedIconImageView"));
  bannedIconImageView->setScaledContents(true);
  bannedIconImageView->setPixmap(QPixmap::fromImage(StyleUtil::getImageByName(kBannedMarkImage)));
  // Must come last, because the reload touches both state pills, their buttons and the banned
  // mark.
  reloadGroupAdminOperatoinButtonStyle();
}

void EditContactViewController::reloadGroupAdminOperatoinButtonStyle() {
  // Only the bar itself is tested, so a caller arriving before configGroupAdminOperationView()
  // does nothing, while later ones rely on its children being there.
  if (!groupAdminOperationView) return;
  if (selectContactIsBanned_) {
    // The mark follows the pill's own hidden flag, so the pill must be shown or hidden before this
    // runs. isHidden() is used because isVisible() would also be false while the window is not
    // shown yet.
    bannedIconImageView->setVisible(!groupBanView->isHidden());
    // The title names the action and not the state: a banned member gets the text for lifting the
    // ban.
    stylePillButton(groupBanButton, foundation::localized(kUnblockedMessagesKey), kUnmuteImage, kRed);
    layerOf(groupBanView)->setLayerBorderColor(StyleUtil::colorWithHex(kRed));
    layerOf(groupBanView)->setLayerBorderWidth(1);
  } else {
    bannedIconImageView->hide();
    stylePillButton(groupBanButton, foundation::localized(kBlockMessageKey), kMuteImage, kDark);
    layerOf(groupBanView)->setLayerBorderWidth(0);
  }
  if (selectContactIsAdmin_) {
    stylePillButton(setAdminButton, foundation::localized(kRemoveAdminKey), kResetManagerImage, kDark);
    layerOf(setAdminView)->setLayerBorderColor(StyleUtil::colorWithHex(kDark));
    layerOf(setAdminView)->setLayerBorderWidth(1);
  } else {
    stylePillButton(setAdminButton, foundation::localized(kSetupAdminKey), kSetManagerImage, kDark);
    layerOf(setAdminView)->setLayerBorderWidth(0);
  }
  // Done after the styling for either state, so a pill whose request is out stays disabled
  // whatever it shows.
  setAdminButton->setEnabled(!adminPending_);
  groupBanButton->setEnabled(!banPending_);
}

// Asks for the opposite of the current role without changing it yet. For a plain member `wanted`
// is true; on a refusal the flag stays false and the pill comes back with its former title.
void EditContactViewController::onSetAdminButton() {
  MemberInfoGroupDelegate* delegate = groupDelegate();
  if (!delegate || !selectContact_ || adminPending_) {
    if (!delegate) DLogDebug("contact profile: no group delegate for the role change");
    return;
  }
  const bool wanted = !selectContactIsAdmin_;
  adminPending_ = true;
  reloadGroupAdminOperatoinButtonStyle();
  // The reply may come after the profile is destroyed, so the closure holds it by a guarded
  // pointer.
  QPointer<EditContactViewController> weakSelf(this);
  const ContactPtr contact = selectContact_;
  delegate->memberInfoSetAdminStateForContact(contact, wanted, [weakSelf, contact, wanted](bool confirmed) {
    // A reply for a member no longer shown leaves the pills alone.
    if (!weakSelf || weakSelf->selectContact_ != contact || !weakSelf->adminPending_) return;
    // Getting here means the wait is still on. setSelectContactIsAdmin() ends it by clearing
    // adminPending_, and a reply after that is dropped, so it cannot overwrite the newer role.
    weakSelf->adminPending_ = false;
    if (confirmed) weakSelf->selectContactIsAdmin_ = wanted;
    weakSelf->reloadGroupAdminOperatoinButtonStyle();
  });
}

// Works like the role change but with its own pending flag, so a role request and a ban request
// can be out together without blocking each other.
void EditContactViewController::onGroupBanButton() {
  MemberInfoGroupDelegate* delegate = groupDelegate();
  if (!delegate || !selectContact_ || banPending_) {
    if (!delegate) DLogDebug("contact profile: no group delegate for the speaking ban");
    return;
  }
  const bool wanted = !selectContactIsBanned_;
  banPending_ = true;
  reloadGroupAdminOperatoinButtonStyle();
  QPointer<EditContactViewController> weakSelf(this);
  const ContactPtr contact = selectContact_;
  delegate->memberInfoSetBannedStateForContact(contact, wanted, [weakSelf, contact, wanted](bool confirmed) {
    // Contacts are compared as pointers: the same person loaded as another object counts as a
    // different member.
    if (!weakSelf || weakSelf->selectContact_ != contact || !weakSelf->banPending_) return;
    weakSelf->banPending_ = false;
    if (confirmed) weakSelf->selectContactIsBanned_ = wanted;
    weakSelf->reloadGroupAdminOperatoinButtonStyle();
  });
}

void EditContactViewController::onRemoveMemberBtn() {
  if (!selectContact_) return;
  const QString text = platform::stringWithFormat(foundation::localized(kConfirmKickKey), selectContact_->searchKey());
  QPointer<EditContactViewController> weakSelf(this);
  // The contact is kept from the moment of asking, so the member named in the question is the one
  // removed even if the profile shows someone else by the time of the answer.
  const ContactPtr contact = selectContact_;
  showConfirm(text, false, [weakSelf, contact](PopupAlertViewController*, qint32 index) {
    // Index 0 is the answer that goes ahead; the others end here without a request.
    if (index != 0 || !weakSelf) return;
    // Fetched after the answer and not before the question, since the group view may have gone
    // away while the alert was open.
    MemberInfoGroupDelegate* delegate = weakSelf->groupDelegate();
    if (!delegate) {
      DLogDebug("contact profile: no group delegate for the removal");
      return;
    }
    // The delegate closes the profile once the member is out; a refusal is its alert.
    delegate->memberInfoKickMemberForContact(contact, {});
  });
}
