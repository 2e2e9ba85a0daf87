// What a group (ordinary or anonymous) decides for the compose bar: its send path, Up editing the
// last own message, the member list's keys before the shared table, pasted files and pictures
// sent at once, the typing notice (groups of at most 100 members), the group's draft, and the
// quote bar and member list over the input that the sticker suggestions stand on or give way to.
#include "platform/NetworkClock.h"
#include "ui/chat/ChatDraft.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMessageOps.h"
#include "ui/group/GroupSource.h"
#include "ui/group/GroupSpeakLimits.h"

namespace {

// Groups above this many members hear no typing notices.
constexpr int kMostMembersForTyping = 100;

}  // namespace

void GroupSource::composeSend() {
  view_.onSendButton();
}

void GroupSource::composeEditLastMessage() {
  view_.messageOps().editLastMessage();
}

std::optional<bool> GroupSource::composeOwnCommand(ComposeCommand command, const QKeyEvent& event) {
  if (!view_.mentioningListShown()) return std::nullopt;
  const int index = view_.mentioningIndex();
  switch (command) {
    case ComposeCommand::MoveUp:
      if (index > 0) view_.setMentioningIndex(index - 1);
      return true;
    case ComposeCommand::MoveDown:
      if (index < static_cast<int>(view_.mentioningContactSearchResults.size()) - 1)
        view_.setMentioningIndex(index + 1);
      return true;
    case ComposeCommand::InsertNewline:
      if (ShortcutKeyUtil::isPressingShift(&event)) return false;
      view_.mentioning_tableViewSelectionDidChange(index);
      return true;
    default:
      return false;
  }
}

bool GroupSource::composePasteFile(const QUrl& file) {
  if (!view_.speakLimits().canSpeak())
    view_.speakLimits().showlimitSpeakingToast();
  else
    view_.checkFileTypeAndSendURLs({file}, {});
  return true;
}

bool GroupSource::composePasteImage(const QImage& image) {
  if (!view_.speakLimits().canSpeak()) {
    view_.speakLimits().showlimitSpeakingToast();
    return true;
  }
  chatschedule::leave(view_);
  if (view_.roomInfo_ && view_.roomInfo_->groupId)
    GroupIMViewController::sendCalls().sendPhoto(image, *view_.roomInfo_->groupId);
  return true;
}

void GroupSource::composeTyped() {
  const GroupInfoPtr group = view_.roomInfo_;
  if (!group || group->getMemberCount() > kMostMembersForTyping || view_.speakLimits().holdsInput()) return;
  // The servicer sends at most one frame per group every 5 s: every keystroke may ask.
  if (const auto send = GroupIMViewController::sendCalls().sendTypingMsgToGroup) send(group);
}

std::optional<QString> GroupSource::composeDraftColumn() const {
  if (!view_.roomInfo_) return std::nullopt;
  return view_.roomInfo_->inputText;
}

void GroupSource::composeSaveDraft(const QString& column, const QString& text) {
  if (!view_.roomInfo_) return;
  // The save time is compared with the other devices' drafts: the service's clock.
  const auto row = chatdraft::setDraft(*view_.roomInfo_, column, platform::NetworkClock::sharedNetworkClock().now());
  const qint64 groupId = row->groupId.value_or(0);
  const GroupIMViewController::ReadCalls calls = GroupIMViewController::readCalls();
  chatdraft::saveDraft(
      row, [calls, groupId, text] { calls.syncDraft(GroupIMViewController::draftTopic(groupId), text, groupId); });
}

std::optional<ConversationSource::ComposeDraftRead> GroupSource::composeDraftRead() {
  const GroupInfoPtr group = view_.roomInfo_;
  if (!group) return std::nullopt;
  return chatdraft::readOf(group, [this, group] { return view_.roomInfo_ == group; });
}

void GroupSource::composeSelectionChanged() {
  view_.textViewDidChangeSelection();
}

void GroupSource::composeInputAreaMoved() {
  view_.updateSelectMessageViewPosistion();
}

void GroupSource::composeRelayout() {
  view_.layoutViews();
}

QWidget* GroupSource::composeSuggestionToolbar() {
  return view_.toolbarContentView;
}

QWidget* GroupSource::composeBarOverInput() {
  return view_.selectMessageView();
}

QWidget* GroupSource::composeListOverInput() {
  return view_.mentioningTableView();
}
