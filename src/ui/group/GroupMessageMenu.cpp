// The group message menu: building it for one message, popping it up, the thin actions behind
// its items, and the "Delete" selection with its confirmation.
#include "ui/group/GroupMessageMenu.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/shell/FeatureControl.h"
#include "ui/chat/BaseMessagePreview.h"
#include "ui/chat/ChatMessageMenuItems.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/group/GroupAdminActions.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMessageOps.h"
#include "ui/group/GroupPins.h"

namespace {

const QString kDeleteColor = QStringLiteral("ff0000");
const QString kDeleteForEveryoneKey = QStringLiteral("delete_for_everyone");
// Answers of the group delete dialog.
constexpr int kChoseForMe = 0;
constexpr int kChoseForEveryone = 1;
constexpr int kChoseAdminDelete = 2;

using SubjectAction = grouplater::Later::SubjectAction;

void runLater(const SubjectAction& hook, GroupIMViewController& vc, const ChatMessageSubject& subject,
              const char* what) {
  if (subject.isEmpty()) return;
  if (hook) {
    hook(vc, subject);
  } else {
    DLogInfo("group message menu: %s is not available", what);
  }
}

}  // namespace

QMenu* GroupMessageMenu::menuForTesting() const {
  return menu_;
}

void GroupMessageMenu::createMenuAndShowByUImodel(const ChatMessageSubject& subject, const QString& selectText) {
  if (vc_.messageSelecting() || subject.isEmpty()) return;
  auto* menu = new chatmenu::PopupMenu(&vc_);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (QAction* item : createMenuItems(subject, selectText, menu)) menu->addAction(item);
  menu_ = menu;
  menu->popup(QCursor::pos());
}

QList<QAction*> GroupMessageMenu::createMenuItems(const Subject& subject, const QString& selectText, QObject* owner) {
  using Action = void (GroupMessageMenu::*)(QAction*);
  QList<QAction*> items;
  auto make = [&](const QString& key, Action action, QObject* itemOwner) {
    if (!action) return chatmenu::item(key, subject, itemOwner, &vc_, {});
    return chatmenu::item(key, subject, itemOwner, &vc_, [this, action](QAction* chosen) { (this->*action)(chosen); });
  };
  auto add = [&](bool shown, const char* key, Action action) {
    if (shown) items.append(make(QString::fromLatin1(key), action, owner));
  };
  const grouplater::Later& later = GroupIMViewController::later();

  // The rules are asked in the order of the items.
  add(checkModelCanQuote(subject), "btn_reply", &GroupMessageMenu::quoteMessage);
  add(checkModelCanEdit(subject), "btn_edit", &GroupMessageMenu::editMessage);
  add(checkModelCanForward(subject), "forward_btn", &GroupMessageMenu::forwardMessage);
  if (checkModelCanCopy(subject)) {
    QAction* copy = make(QStringLiteral("item_msg_copy"), &GroupMessageMenu::copyMessage, owner);
    // The selected part when there is one, else the row's whole text.
    copy->setData(selectText.isEmpty() ? (subject.row ? subject.row->text : QString()) : selectText);
    items.append(copy);
  }
  add(checkModelCanCopyPhoto(subject), "Copy Picture", &GroupMessageMenu::copyPictureByChat);
  add(checkModelCanCopyPhotoCaption(subject), "Copy Caption", &GroupMessageMenu::copyCaptionByChat);
  add(checkModelCanMultiCopy(subject), "Multi options copying", &GroupMessageMenu::multiCopyMessage);
  add(checkModelCanPin(subject), "Pin", &GroupMessageMenu::pinMessage);
  if (canReminderMessage(subject)) {
    if (FeatureControl::instance().disableRemindOthers()) {
      add(true, "reminder", &GroupMessageMenu::remindMe);
    } else {
      QAction* reminder = make(QStringLiteral("reminder"), nullptr, owner);
      auto* sub = new chatmenu::PopupMenu(qobject_cast<QWidget*>(owner) ? qobject_cast<QWidget*>(owner) : &vc_);
      sub->addAction(make(QStringLiteral("Remind others"), &GroupMessageMenu::remindOthers, sub));
      sub->addAction(make(QStringLiteral("Remind me"), &GroupMessageMenu::remindMe, sub));
      reminder->setMenu(sub);
      items.append(reminder);
    }
  }
  items.append(chatmenu::separator(owner));
  add(canPostMessage(subject), "Add to post", &GroupMessageMenu::addChatToPost);
  add(canAddToAlbumMessage(subject), "Add to album", &GroupMessageMenu::addChatToAlbum);
  add(canAddToKanban(subject), "Add to Kanban", &GroupMessageMenu::passMessageToKanban);
  add(later.canKeepMessage && later.canKeepMessage(vc_, subject), "Add to Safe Box",
      &GroupMessageMenu::keepMessageByChat);
  add(canSaveCustomSticker(subject), "Save sticker", &GroupMessageMenu::onSaveCustomStickerMenu);
  add(checkModelCanDownload(subject), "item_msg_download", &GroupMessageMenu::downloadMessage);
  items.append(chatmenu::separator(owner));
  add(checkModelCanResend(subject), "item_msg_resend", &GroupMessageMenu::resendMessage);
  add(canInfoMessage(subject), "Read info", &GroupMessageMenu::openMessageInfo);
  QAction* remove = make(QStringLiteral("Delete"), &GroupMessageMenu::deleteMessage, owner);
  chatmenu::setTitleColor(remove, StyleUtil::colorWithHex(kDeleteColor));
  items.append(remove);
  const int ban = canBeBannedOrUnBannned(subject);
  if (ban == kCanBan) add(true, "Banned", &GroupMessageMenu::onBannedMember);
  if (ban == kCanRelease) add(true, "Banned release", &GroupMessageMenu::onUnBannedMember);
  return items;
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
  const QString text = item ? item->data().toString() : QString();
  if (text.isEmpty()) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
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
  runLater(GroupIMViewController::later().remindOthers, vc_, chatmenu::subjectOf(item), "remindOthers");
}

void GroupMessageMenu::remindMe(QAction* item) {
  runLater(GroupIMViewController::later().remindMe, vc_, chatmenu::subjectOf(item), "remindMe");
}

void GroupMessageMenu::addChatToPost(QAction* item) {
  runLater(GroupIMViewController::later().addChatToPost, vc_, chatmenu::subjectOf(item), "addChatToPost");
}

void GroupMessageMenu::addChatToAlbum(QAction* item) {
  runLater(GroupIMViewController::later().addChatToAlbum, vc_, chatmenu::subjectOf(item), "addChatToAlbum");
}

void GroupMessageMenu::passMessageToKanban(QAction* item) {
  runLater(GroupIMViewController::later().passMessageToKanban, vc_, chatmenu::subjectOf(item), "passMessageToKanban");
}

void GroupMessageMenu::keepMessageByChat(QAction* item) {
  runLater(GroupIMViewController::later().keepMessageByChat, vc_, chatmenu::subjectOf(item), "keepMessageByChat");
}

void GroupMessageMenu::onSaveCustomStickerMenu(QAction* item) {
  runLater(GroupIMViewController::later().onSaveCustomStickerMenu, vc_, chatmenu::subjectOf(item),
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
