// The group message menu: building it for one message, popping it up, the thin actions behind
// its items, and the "Delete" selection with its confirmation.
#include "ui/group/GroupMessageMenu.h"

#include <QAction>
#include <QMenu>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "ui/chat/BaseMessagePreview.h"
#include "ui/chat/ChatMessageMenuBuilder.h"
#include "ui/chat/ChatMessageMenuItems.h"
#include "ui/foundation/LayerView.h"
#include "ui/group/GroupAdminActions.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMessageOps.h"
#include "ui/group/GroupPins.h"

namespace {

const QString kDeleteForEveryoneKey = QStringLiteral("delete_for_everyone");
// Answers of the group delete dialog.
constexpr int kChoseForMe = 0;
constexpr int kChoseForEveryone = 1;
constexpr int kChoseAdminDelete = 2;

}  // namespace

QMenu* GroupMessageMenu::menuForTesting() const {
  return menu_;
}

void GroupMessageMenu::createMenuAndShowByUImodel(const ChatMessageSubject& subject, const QString& selectText) {
  if (vc_.messageSelecting() || subject.isEmpty()) return;
  menu_ = chatmenu::popUpMenu(*vc_.source(), chatmenu::MenuRequest{subject, selectText});
}

QList<QAction*> GroupMessageMenu::createMenuItems(const Subject& subject, const QString& selectText, QObject* owner) {
  // The rules are asked in the order of the items.
  return chatmenu::buildMenuItems(*vc_.source(), chatmenu::MenuRequest{subject, selectText}, owner);
}

std::function<void(QAction*)> GroupMessageMenu::actionFor(chatmenu::Entry entry) {
  if (entry == chatmenu::Entry::Ban) return [this](QAction* chosen) { onBannedMember(chosen); };
  if (entry == chatmenu::Entry::BanRelease) return [this](QAction* chosen) { onUnBannedMember(chosen); };
  return chatmenu::chatAction(*this, entry);
}

// ---- Item actions ----

void GroupMessageMenu::quoteMessage(QAction* item) {
  vc_.messageOps().quoteMessageByObject(chatmenu::subjectOf(item));
}

void GroupMessageMenu::editMessage(QAction* item) {
  if (const Subject subject = chatmenu::subjectOf(item); subject.row) vc_.messageOps().editMessageByObject(subject.row);
}

void GroupMessageMenu::forwardMessage(QAction* item) {
  vc_.messageOps().forwardMessageByObject(chatmenu::subjectOf(item));
}

void GroupMessageMenu::copyMessage(QAction* item) {
  chatmenu::copyText(item ? item->data().toString() : QString());
}

void GroupMessageMenu::copyPictureByChat(QAction* item) {
  vc_.messageOps().copyPictureByObject(chatmenu::subjectOf(item));
}

void GroupMessageMenu::copyCaptionByChat(QAction* item) {
  if (const Subject subject = chatmenu::subjectOf(item); subject.row) vc_.messageOps().copyCaptionByObject(subject.row);
}

void GroupMessageMenu::multiCopyMessage(QAction* item) {
  if (const Subject subject = chatmenu::subjectOf(item); subject.row)
    vc_.messageOps().multiCopyMessageByObject(subject.row);
}

void GroupMessageMenu::pinMessage(QAction* item) {
  if (const Subject subject = chatmenu::subjectOf(item); subject.row) vc_.pins().pinMessageByObject(subject.row);
}

void GroupMessageMenu::remindOthers(QAction* item) {
  chatmenu::runHook(GroupIMViewController::later().remindOthers, vc_, chatmenu::subjectOf(item), "remindOthers");
}

void GroupMessageMenu::remindMe(QAction* item) {
  chatmenu::runHook(GroupIMViewController::later().remindMe, vc_, chatmenu::subjectOf(item), "remindMe");
}

void GroupMessageMenu::addChatToPost(QAction* item) {
  chatmenu::runHook(GroupIMViewController::later().addChatToPost, vc_, chatmenu::subjectOf(item), "addChatToPost");
}

void GroupMessageMenu::addChatToAlbum(QAction* item) {
  chatmenu::runHook(GroupIMViewController::later().addChatToAlbum, vc_, chatmenu::subjectOf(item), "addChatToAlbum");
}

void GroupMessageMenu::passMessageToKanban(QAction* item) {
  chatmenu::runHook(GroupIMViewController::later().passMessageToKanban, vc_, chatmenu::subjectOf(item),
                    "passMessageToKanban");
}

void GroupMessageMenu::keepMessageByChat(QAction* item) {
  chatmenu::runHook(GroupIMViewController::later().keepMessageByChat, vc_, chatmenu::subjectOf(item),
                    "keepMessageByChat");
}

void GroupMessageMenu::onSaveCustomStickerMenu(QAction* item) {
  chatmenu::runHook(GroupIMViewController::later().onSaveCustomStickerMenu, vc_, chatmenu::subjectOf(item),
                    "onSaveCustomStickerMenu");
}

void GroupMessageMenu::downloadMessage(QAction* item) {
  vc_.messageOps().saveAsFileByObject(chatmenu::subjectOf(item));
}

void GroupMessageMenu::resendMessage(QAction* item) {
  if (const Subject subject = chatmenu::subjectOf(item); subject.row)
    vc_.messageOps().resendMessageByObject(subject.row);
}

void GroupMessageMenu::openMessageInfo(QAction* item) {
  const std::shared_ptr<MessageProtocol> record = chatmenu::subjectOf(item).record();
  if (!record) return;
  vc_.preview().showMessageInfo(record, record->global_id, true, chatpreview::MessageInfoRoom{nullptr, vc_.roomInfo_});
}

void GroupMessageMenu::onBannedMember(QAction* item) {
  // The rule is asked again: the member list may have changed since the menu opened.
  const Subject subject = chatmenu::subjectOf(item);
  if (canBeBannedOrUnBannned(subject) == kCanBan) vc_.adminActions().onBannedMember(subject);
}

void GroupMessageMenu::onUnBannedMember(QAction* item) {
  const Subject subject = chatmenu::subjectOf(item);
  if (canBeBannedOrUnBannned(subject) == kCanRelease) vc_.adminActions().onUnBannedMember(subject);
}

// ---- Delete ----

void GroupMessageMenu::deleteMessage(QAction* item) {
  const Subject subject = chatmenu::subjectOf(item);
  const auto record = subject.record();
  if (!record) return;
  QPointer<GroupIMViewController> weakView(&vc_);
  beginSelectMode(
      BaseMessageViewController::kSelectDelete,
      [weakView] {
        if (weakView) weakView->messageMenu().confirmDeleteSelection();
      },
      [weakView] {
        if (weakView) weakView->messageMenu().endSelectMode(false);
      });
  vc_.selectObjects.append(record);
  vc_.reloadMessageTable();
  vc_.updateConfirmTitle();
}

void GroupMessageMenu::confirmDeleteSelection() {
  bool allForEveryone = true;
  bool allAdmin = true;
  QString checkBoxTitle = foundation::localized(kDeleteForEveryoneKey);
  for (const std::shared_ptr<MessageProtocol>& record : vc_.selectObjects) {
    const Subject subject = subjectForRecord(record);
    if (allForEveryone && !checkModelCanDeleteForAll(subject)) {
      allForEveryone = false;
      checkBoxTitle.clear();
    }
    if (allAdmin && !canAdminDeleteMessage(subject)) allAdmin = false;
    if (!allForEveryone && !allAdmin) break;
  }
  QPointer<GroupIMViewController> weakView(&vc_);
  // After a choice the mode ends; a dialog cancelled reports nothing and the mode stays.
  auto finish = [](GroupIMViewController& vc) {
    vc.hideSelectConfirmView();
    vc.messageMenu().endSelectMode(true);
  };
  if (allAdmin) {
    vc_.showGroupDeleteMessageConfirmWithCallback(
        [weakView, finish](int choice) {
          if (!weakView) return;
          GroupIMViewController& vc = *weakView;
          const QList<std::shared_ptr<MessageProtocol>> ticked = vc.selectObjects;
          if (choice == kChoseAdminDelete) {
            vc.adminActions().doAdminDelete(ticked);
          } else if (choice == kChoseForEveryone) {
            vc.messageOps().deleteMessageByDatas(ticked, true);
          } else if (choice == kChoseForMe) {
            vc.messageOps().deleteMessageByDatas(ticked, false);
          }
          finish(vc);
        },
        allForEveryone, true);
    return;
  }
  vc_.showDeleteMessageConfirmWithCallback(
      [weakView, finish](bool forEveryone) {
        if (!weakView) return;
        GroupIMViewController& vc = *weakView;
        const QList<std::shared_ptr<MessageProtocol>> ticked = vc.selectObjects;
        vc.messageOps().deleteMessageByDatas(ticked, forEveryone);
        finish(vc);
      },
      checkBoxTitle);
}

// ---- Select modes ----

void GroupMessageMenu::beginSelectMode(qint64 mode, std::function<void()> confirm, std::function<void()> cancel) {
  vc_.showSelectConfirmView(std::move(confirm), std::move(cancel), mode);
  vc_.hideMentioningView();
  vc_.selectMessageViewOnCloseButton();
  if (vc_.textContentView) vc_.textContentView->hide();
  if (vc_.toolbarContentView) vc_.toolbarContentView->hide();
  vc_.selectObjects.clear();
}

void GroupMessageMenu::endSelectMode(bool emptySelection) {
  if (emptySelection) vc_.selectObjects.clear();
  vc_.reloadMessageTable();
  // A suspended group's notice and an invitation's join bar stand in for the input: it stays away.
  const QWidget* joinBar = vc_.groupJoinView();
  if (suspended() || (joinBar && !joinBar->isHidden())) return;
  if (vc_.textContentView) vc_.textContentView->show();
  if (vc_.toolbarContentView) vc_.toolbarContentView->show();
}
