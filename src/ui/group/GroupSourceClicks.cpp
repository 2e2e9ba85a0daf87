// What a click on a row's bubble does in a group (an anonymous group answers alike).
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "ui/cells/IMMessageBoardAnnounceItem.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/ChatRowClicks.h"
#include "ui/group/GroupCellEvents.h"
#include "ui/group/GroupHeadMenu.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupSource.h"

namespace {

void unavailable(const char* what) {
  DLogInfo("group cell click: %s is not available", what);
}

// The group's notices of posts, notes and albums, whose board item names the post.
bool isNotice(int msgType) {
  switch (msgType) {
    case foundation::kTypeAnnouncement:
    case foundation::kTypeAlbumPosted:
    case foundation::kTypeAlbumItemsAdded:
    case foundation::kTypeAlbumRenamed:
    case foundation::kTypeAlbumCoverChanged:
      return true;
    default:
      return false;
  }
}

}  // namespace

chatrowclicks::ItemValues GroupSource::clickItemValues(const IMMessageUIModel& row) {
  chatrowclicks::ItemValues values = chatrowclicks::valuesOfItem(row);
  if (row.msgType == foundation::kTypePostCommented && row.tag)
    values.commentNoteID = chatrowclicks::commentedPostNoteID(*row.tag);
  if (!isNotice(row.msgType)) return values;
  values.postNoteID.reset();
  auto* notice = dynamic_cast<IMMessageBoardAnnounceItem*>(row.item.get());
  if (!notice || !notice->noteMessageInfo) return values;
  if (!GroupIMViewController::later().noteIDOfNoteMessageInfo) {
    unavailable("the note of a notice");
    return values;
  }
  values.postNoteID = GroupIMViewController::later().noteIDOfNoteMessageInfo(*notice->noteMessageInfo);
  return values;
}

const chatcells::Transfers& GroupSource::clickTransfers() {
  return groupcells::calls().transfers;
}

void GroupSource::clickContactCard(const std::shared_ptr<Contact>& contact) {
  view_.showContactInfo(contact, groupcells::kContactInfoReasonCard, nullptr);
}

void GroupSource::clickGallery(const IMMessageUIModel& row) {
  view_.headMenu().onGalleryButton();
  chatrowclicks::selectInGallery(QVariant::fromValue(std::dynamic_pointer_cast<GroupChat>(row.tag)));
}

void GroupSource::clickQuote(const std::shared_ptr<MessageProtocol>& from, qint64 globalId, bool fromText) {
  view_.cellEvents().jumpToQuotedMessage(std::dynamic_pointer_cast<GroupChat>(from), globalId, fromText);
}

void GroupSource::clickPost(qint64 noteID) {
  groupcells::calls().openPostDetailVC(view_, noteID);
}

void GroupSource::clickCall() {
  DLogInfo("%s - Conference Call", __func__);
  if (!GroupIMViewController::later().loadConferenceCallRoom) return unavailable("the conference room");
  if (view_.roomInfo_ && view_.roomInfo_->groupId)
    GroupIMViewController::later().loadConferenceCallRoom(view_, QString::number(*view_.roomInfo_->groupId));
}

std::optional<QString> GroupSource::clickKanbanRoom() {
  if (!view_.roomInfo_ || !view_.roomInfo_->groupId) return std::nullopt;
  return QString::number(*view_.roomInfo_->groupId);
}

void GroupSource::clickKanbanBoard() {
  view_.headMenu().openKanbn();
}
