// The image or file icon, the label under a file, the avatar, the sender's name and the
// reaction summary.
#include <QJsonObject>

#include "core/database/MessageHooks.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/chat/BaseMessagePreview.h"
#include "ui/chat/ChatFileLabel.h"
#include "ui/chat/ChatMessageSave.h"
#include "ui/chat/ChatRowClicks.h"
#include "ui/foundation/IMTextView.h"
#include "ui/group/GroupCellEvents.h"
#include "ui/group/GroupFeatureSwitches.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMessageMenu.h"
#include "ui/group/GroupMessageOps.h"

// ---- The image or file icon ----

void GroupCellEvents::tableViewDidClickImageByCell(IMTableCellView* cell) {
  const IMMessageUIModelPtr row = rowOf(cell);
  // A mask (an expired picture) answers nothing.
  if (!row || row->maskType != 0) return;
  switch (row->msgType) {
    case foundation::kTypeFile:
      // While a transfer runs, the click on the icon stops it; otherwise the same click opens or
      // saves the file.
      if (cell && cell->isDownloading()) {
        cancelTransfer(row);
        return;
      }
      openOrSaveFile(row);
      return;
    case foundation::kTypeImage:
      // The shared picture code is given the group's record readers, since it has to look records
      // up by id without knowing which kind of chat it serves.
      chatrowclicks::clickPicture(
          vc_, *vc_.source(), cell, row, [](qint64 id) { return GroupChat::read(id); },
          [](qint64 id) { return GroupChat::readEvenHide(id); });
      return;
    case foundation::kTypeAnnouncementPhoto:
      if (!row->fileURL().isEmpty()) groupcells::calls().transfers.openFile(row->fileURL().toLocalFile());
      return;
    case foundation::kTypeSticker:
      vc_.source()->clickSticker(row->tag);
      return;
    default:
      return;
  }
}

void GroupCellEvents::cancelTransfer(const IMMessageUIModelPtr& row) {
  const chatcells::Transfers& t = groupcells::calls().transfers;
  // An own row that fails this test, being not from this device, is cancelled as a download like a
  // row from someone else.
  if (ownFromThisDevice(*row))
    t.userCancelUploadChat(row->tag);
  else
    t.userCancelDownloadChat(row->tag);
}

void GroupCellEvents::openOrSaveFile(const IMMessageUIModelPtr& row) {
  // A recorded save location decides: with one the click shows the folder, without one it starts
  // saving.
  if (!row->saveAsFileURL().isEmpty())
    vc_.save().openFolderByObject(row);
  else
    vc_.save().saveAsFileByObject(row);
}

// ---- The label under a file ----

void GroupCellEvents::clickFileLabel(conversation::FileLabelStep step, const IMMessageUIModelPtr& row, int index) {
  // The lambdas capture the parameters by reference, so they must run before this method returns.
  // Deleting goes by index while the other two steps go by row, so both have to describe the same
  // message.
  chattable::runFileLabelStep(
      step, [&] { vc_.messageOps().resendMessageByObject(row); },
      [&] { vc_.messageOps().deleteMessageByRow(index, false); }, [&] { openOrSaveFile(row); });
}

// ---- The avatar and the sender's name ----

void GroupCellEvents::tableViewDidClickAvatarImageByCell(IMTableCellView* cell) {
  const IMMessageUIModelPtr row = rowOf(cell);
  const GroupInfoPtr group = vc_.roomInfo_;
  if (!row || !group) return;
  if (groupfeatures::switchesFor(*group).disableShowMemberCard) return;
  // The mask tests one bit of the level: 40 (32 + 8) gives 32 and bars the chat, 8 gives 0 and
  // does not. Admins are exempt whatever the bit says.
  const bool blocked = (group->member_admin_level & groupcells::kPrivateChatBarredBit) != 0 && !vc_.isAdmin();
  const QString sender = row->sender;
  // Shared by the direct and the delayed path, so both end alike. When private chats are barred,
  // an unknown sender gets no message, a known one who is not a friend gets the notice, and a
  // friend's contact window still opens.
  const auto answer = [blocked, group](GroupIMViewController& view, const ContactPtr& found) {
    if (!found) {
      if (!blocked) view.showAlert(foundation::localized(groupcells::kUserNotFoundKey));
      return;
    }
    if (blocked && !found->isFriend) {
      view.showAlert(foundation::localized(groupcells::kPrivateChatDisabledKey));
      return;
    }
    view.showContactInfo(found, groupcells::kContactInfoReasonAvatar, group);
  };
  // The sender is captured by value because this search also runs on the background queue after
  // the click handler has returned.
  const auto memberOf = [sender](const QList<ContactPtr>& members) {
    for (const ContactPtr& member : members)
      if (member && member->accountName == sender) return member;
    return ContactPtr();
  };
  // The group's member cache when it is built; building it (or the stored contact) reads the
  // database, off the GUI thread.
  if (group->memberContactArray) {
    // A hit answers at once without any database read. A miss does not end the search, as the
    // sender may still have a stored contact.
    if (const ContactPtr member = memberOf(*group->memberContactArray)) return answer(vc_, member);
  }
  // Both values are copied on the GUI thread, so the background job does not read these fields
  // from the shared group object while the view may be changing it.
  const bool cached = group->memberContactArray.has_value();
  const QString memberList = group->memberList;
  QPointer<GroupIMViewController> weakView(&vc_);
  platform::DispatchQueue::global()->async([weakView, sender, answer, memberOf, cached, memberList] {
    // Parsing the member list is skipped when the cache was already searched above or there is no
    // list. The stored contact comes second, so a sender who is absent from the list can still be
    // found.
    ContactPtr found =
        cached || memberList.isNull() ? nullptr : memberOf(Contact::listContactswithJSON(memberList, std::nullopt));
    if (!found) found = Contact::readByAccountName(sender);
    platform::DispatchQueue::main()->async([weakView, found, answer] {
      if (weakView) answer(*weakView, found);
    });
  });
}

void GroupCellEvents::tableViewDidClickNameLabelByCell(IMTableCellView* cell) {
  const IMMessageUIModelPtr row = rowOf(cell);
  const GroupInfoPtr group = vc_.roomInfo_;
  if (!row || !group || isOwn(*row)) return;
  // A sender without an entry in the group's member list cannot be mentioned, so the input stays
  // as it is.
  if (!group->memberObjWithUserName(row->sender)) return;
  const QString mention = QStringLiteral("@%1 ").arg(group->getMemberDisplayName(row->sender));
  const QString old = vc_.inputText();
  // The mention goes to the end and keeps its trailing space so typing can continue: "Hi" and the
  // name Ann give "Hi @Ann ", an empty input gives "@Ann ".
  vc_.replaceInputText(old.isEmpty() ? mention : QStringLiteral("%1 %2").arg(old, mention));
}

void GroupCellEvents::tableViewDidClickFeedbackInfoView(IMTableCellView* cell) {
  const IMMessageUIModelPtr row = rowOf(cell);
  // The record is needed for its global id, and the same rule that governs message info decides
  // whether the summary reacts to a click.
  if (!row || !row->tag || !BaseMessagePreview::canInfoMessage(*row)) return;
  vc_.preview().showMessageInfo(row->tag, row->tag->global_id, true,
                                chatpreview::MessageInfoRoom{nullptr, vc_.roomInfo_});
}
