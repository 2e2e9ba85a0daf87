// Around the group chat view's input: the quote and edit bar above it, typing notices of members
// and display names.
#include "core/engine/GroupRead.h"
#include "core/foundation/Log.h"
#include "core/linkpreview/LinkPreviewInfo.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/ChatGoBackReplyBar.h"
#include "ui/chat/ChatInput.h"
#include "ui/chat/ChatListFoot.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMemberNames.h"
#include "ui/group/GroupMessageMenu.h"

// ---- the quote and edit bar ----

void GroupIMViewController::configSelectMessageView() {
  if (selectMessageView_) return;
  auto* bar = new IMSelectMessageView(this);
  bar->setObjectName(QStringLiteral("selectMessageView"));
  bar->setLayerBackgroundColor(palette::windowBackground());
  bar->hide();
  connect(bar->closeButton, &CursorButton::clicked, this, [this] { selectMessageViewOnCloseButton(); });
  selectMessageView_ = bar;
  updateSelectMessageViewPosistion();
  if (tableView_) chatlistfoot::keepListClearOf(*tableView_, *bar);
}

void GroupIMViewController::updateSelectMessageViewPosistion() {
  if (!selectMessageView_ || !toolbarTopLineView) return;
  const int postWidth = postListWidth();
  selectMessageView_->setGeometry(chatinput::selectMessageViewFrame(width(), postWidth, toolbarTopLineView->y()));
}

void GroupIMViewController::showSelectMessageView(const std::shared_ptr<MessageProtocol>& record,
                                                  const IMSelectMessageView::MessageObject& messageModel) {
  if (!record) return;
  chatgoback::hideGoBackReplyView(*this);
  configSelectMessageView();
  updateSelectMessageViewPosistion();
  selectChat = record;
  selectMessageView_->setupTitleText(chatinput::quoteBarTitle(editingMode == 3, getDisplayNameFromGroupChat(*record)),
                                     chatinput::quoteBarSubText(*record), messageModel);
  selectMessageView_->show();
  // Over the rows and the typing labels at their foot.
  selectMessageView_->raise();
  layoutInputOverlays();
  updateGoDownButton();
  if (textView) textView->setFocus(Qt::OtherFocusReason);
}

void GroupIMViewController::selectMessageViewOnCloseButton() {
  if (selectMessageView_ && !selectMessageView_->isHidden()) {
    selectMessageView_->hide();
    layoutInputOverlays();
    selectChat.reset();
    if (editingMode == 3) {
      // An abandoned edit leaves no text behind; height, typing and suggestions follow.
      replaceInputText(QString());
      textDidChange();
    }
    setEditingMode(0);
  }
  updateGoDownButtonPosition();
}

// ---- typing of members ----

void GroupIMViewController::handleGroupTypeingMsgNotify(const platform::Notification& note) {
  const QVariantMap info = note.userInfo;
  QPointer<GroupIMViewController> weakSelf(this);
  platform::DispatchQueue::main()->async([weakSelf, info, note] {
    if (!weakSelf || !weakSelf->roomInfo_ || !weakSelf->typing_) return;
    const QVariant group = info.value(QStringLiteral("groupID"));
    if (!group.isValid() || group.toLongLong() != weakSelf->roomInfo_->groupId.value_or(-1)) return;
    const QVariant user = info.value(QStringLiteral("K_USER_ID"));
    if (!user.isValid()) return;
    // In an anonymous group the notice names the member as its messages do, by its name there;
    // elsewhere by its user id.
    QString account;
    if (user.typeId() == QMetaType::QString) {
      const QString name = user.toString();
      if (weakSelf->roomInfo_->type.value_or(0) == 1 && weakSelf->roomInfo_->checkUserIsInThisGroup(name))
        account = name;
    } else {
      if (!weakSelf->roomInfo_->hasMemberContacts()) {
        // Members are found by user id in their contacts, which the view reads off the GUI
        // thread: the notice is taken once they are in.
        weakSelf->memberNames().whenRead(weakSelf->roomInfo_, QStringLiteral("typing %1").arg(user.toString()),
                                         [weakSelf, note] {
                                           if (weakSelf) weakSelf->handleGroupTypeingMsgNotify(note);
                                         });
        return;
      }
      account = weakSelf->roomInfo_->getMemberAccountName(user.toLongLong());
    }
    if (account.isEmpty() || account == weakSelf->senderId()) return;
    weakSelf->typing_->memberTyping(account);
  });
}

const QMap<QString, int>& GroupIMViewController::typingUser() const {
  static const QMap<QString, int> none;
  return typing_ ? typing_->typingUser() : none;
}
