// What a group (ordinary or anonymous) decides for the compose bar: its send path, Up editing the
// last own message, the member list's keys before the shared table, the calculator, pastes, the
// typing notice (groups of at most 100 members), the draft, the input area's height and the
// sticker suggestions, which are later work (GroupViewLater.h).
#include "core/foundation/Log.h"
#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMessageOps.h"
#include "ui/group/GroupSource.h"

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

bool GroupSource::composeCanPaste(IMTextView* textView) {
  return view_.imTextViewCanPaste(textView);
}

void GroupSource::composeTyped() {
  const GroupInfoPtr group = view_.roomInfo_;
  if (!group || group->getMemberCount() > kMostMembersForTyping) return;
  // The servicer sends at most one frame per group every 5 s: every keystroke may ask.
  if (const auto send = GroupIMViewController::sendCalls().sendTypingMsgToGroup) send(group);
}

void GroupSource::composeStoreDraft() {
  view_.storeInputText();
}

void GroupSource::composeSelectionChanged() {
  view_.textViewDidChangeSelection();
}

void GroupSource::composeLayoutInput(double textHeight) {
  view_.updateTextContentViewLayout(textHeight);
}

void GroupSource::composeRelayout() {
  view_.layoutViews();
}

int GroupSource::composeSuggestionsPerRow() {
  return chatcompose::suggestionsPerRow(GroupIMViewController::later(), view_);
}

void GroupSource::composePickSuggestion(int index) {
  if (!chatcompose::pickSuggestion(GroupIMViewController::later(), view_, view_.stickerRecommendArr.at(index)))
    DLogWarn("%s sticker suggestions not available", "textViewDoCommand");
}

void GroupSource::composeSuggestionHighlight(int /*previous*/, std::optional<int> /*index*/) {
  chatcompose::suggestionHighlightChanged(GroupIMViewController::later(), view_);
}
