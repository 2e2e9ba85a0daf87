// The group message menu: the group's own work behind its entries (the work every chat view shares
// is the chat menu's), and the "Delete" selection with its confirmation.
#include "ui/group/GroupMessageMenu.h"

#include <QAction>
#include <QMenu>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "ui/chat/ChatMessageMenuBuilder.h"
#include "ui/chat/ChatMessageMenuItems.h"
#include "ui/chat/ChatPostList.h"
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

// The base gets the same view; the reference kept here has the group type, which gives access to
// the group's own helpers. The view must outlive the menu.
GroupMessageMenu::GroupMessageMenu(GroupIMViewController& view) : ChatMessageMenu(view), vc_(view) {}

// ---- The work behind the entries ----

ChatMessageMenu::SubjectAction GroupMessageMenu::subjectAction(chatmenu::Entry entry) {
  using chatmenu::Entry;
  // Capturing this reference by reference binds the lambdas to the view itself and not to the
  // local name, so the returned actions stay valid after the function ends, as long as the view
  // lives.
  GroupIMViewController& vc = vc_;
  switch (entry) {
    case Entry::Reply:
      return [&vc](const Subject& subject) { vc.messageOps().quoteMessageByObject(subject); };
    case Entry::Edit:
      // The operations wrapped in onRow take a row model, while the unwrapped ones take the
      // subject as it is.
      return onRow([&vc](const IMMessageUIModelPtr& row) { vc.messageOps().editMessageByObject(row); });
    case Entry::Pin:
      return onRow([&vc](const IMMessageUIModelPtr& row) { vc.pins().pinMessageByObject(row); });
    case Entry::AddToPost:
      return [&vc](const Subject& subject) { vc.postList().addChatToPost(subject); };
    case Entry::AddToAlbum:
      return [&vc](const Subject& subject) { vc.postList().addChatToAlbum(subject); };
    case Entry::Resend:
      return onRow([&vc](const IMMessageUIModelPtr& row) { vc.messageOps().resendMessageByObject(row); });
    case Entry::Delete:
      return [this](const Subject& subject) { deleteMessage(subject); };
    case Entry::Ban:
      return [this](const Subject& subject) { onBannedMember(subject); };
    case Entry::BanRelease:
      return [this](const Subject& subject) { onUnBannedMember(subject); };
    default:
      // Entries without work of the group's own get the chat menu's shared action.
      return ChatMessageMenu::subjectAction(entry);
  }
}

void GroupMessageMenu::onBannedMember(const Subject& subject) {
  // The answer must be exactly kCanBan: if the member was banned since the menu opened, the rule
  // no longer gives it and nothing is sent.
  if (canBeBannedOrUnBannned(subject) == kCanBan) vc_.adminActions().onBannedMember(subject);
}

void GroupMessageMenu::onUnBannedMember(const Subject& subject) {
  if (canBeBannedOrUnBannned(subject) == kCanRelease) vc_.adminActions().onUnBannedMember(subject);
}

// ---- Delete ----

void GroupMessageMenu::deleteMessage(const Subject& subject) {
  // The selection holds records, so a subject without one has nothing to tick and the mode does
  // not start.
  if (!subject.record()) return;
  // The bar keeps both callbacks until the user answers, and the view may be gone by then. The
  // menu is reached through the guarded view instead of a captured this, so one check covers both.
  QPointer<GroupIMViewController> weakView(&vc_);
  beginSelectMode(
      BaseMessageViewController::kSelectDelete, subject,
      [weakView] {
        if (weakView) weakView->messageMenu().confirmDeleteSelection();
      },
      [weakView] {
        // Cancelling leaves the ticked records in the list; the next beginSelectMode empties it.
        if (weakView) weakView->messageMenu().endSelectMode(false);
      });
}

QString GroupMessageMenu::kanbanRoomId() const {
  return vc_.createRoomIDString();
}

void GroupMessageMenu::confirmDeleteSelection() {
  // Both answers start as yes and one ticked message is enough to turn either to no. With three
  // ticked and the second not deletable for everyone, allForEveryone falls and the check box title
  // is emptied, while allAdmin is still asked for the third.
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
    // Once both are no, further messages cannot change the outcome.
    if (!allForEveryone && !allAdmin) break;
  }
  QPointer<GroupIMViewController> weakView(&vc_);
  // After a choice the mode ends; a dialog cancelled reports nothing and the mode stays.
  auto finish = [](GroupIMViewController& vc) {
    vc.hideSelectConfirmView();
    vc.messageMenu().endSelectMode(true);
  };
  // The admin dialog needs the right for every ticked message; a single one without it leads to
  // the plain dialog below, which answers with a yes or no for everyone.
  if (allAdmin) {
    vc_.showGroupDeleteMessageConfirmWithCallback(
        [weakView, finish](int choice) {
          if (!weakView) return;
          GroupIMViewController& vc = *weakView;
          // A copy, so that the deletion works on a fixed list even if the view's selection
          // changes meanwhile; finish() empties that selection.
          const QList<std::shared_ptr<MessageProtocol>> ticked = vc.selectObjects;
          // The numbers must stay in step with those the dialog reports. An answer that matches
          // none deletes nothing, yet the mode still ends.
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
  // Either widget may be null, so each is checked by itself, here and when the mode ends.
  if (vc_.textContentView) vc_.textContentView->hide();
  if (vc_.toolbarContentView) vc_.toolbarContentView->hide();
  vc_.selectObjects.clear();
}

void GroupMessageMenu::beginSelectMode(qint64 mode, const Subject& subject, std::function<void()> confirm,
                                       std::function<void()> cancel) {
  // This has to come first because it empties the selection: a record added before it would be
  // lost. The reload and the title follow the append so that they run with the record already
  // ticked.
  beginSelectMode(mode, std::move(confirm), std::move(cancel));
  if (const auto record = subject.record()) vc_.selectObjects.append(record);
  vc_.reloadMessageTable();
  vc_.updateConfirmTitle();
}

void GroupMessageMenu::endSelectMode(bool emptySelection) {
  // Emptied before the reload, so that the rows are not reloaded with the old ticks still in the
  // list.
  if (emptySelection) vc_.selectObjects.clear();
  vc_.reloadMessageTable();
  // A suspended group's notice and an invitation's join bar stand in for the input: it stays away.
  const QWidget* joinBar = vc_.groupJoinView();
  // isHidden() asks about the bar itself. isVisible() would also be false while the window around
  // it is hidden, and the input would then be shown together with the bar.
  if (suspended() || (joinBar && !joinBar->isHidden())) return;
  if (vc_.textContentView) vc_.textContentView->show();
  if (vc_.toolbarContentView) vc_.toolbarContentView->show();
}
