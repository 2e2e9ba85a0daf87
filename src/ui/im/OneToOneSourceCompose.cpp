// What the one-to-one chat decides for the compose bar: its send path, Up editing the last own
// message, the calculator, pastes, the peer's typing notice (none to bots), the draft, the input
// area's height and the sticker suggestions, which are later work (iminput::Services).
#include "core/engine/BVSocketServicer.h"
#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "ui/im/IMViewController.h"
#include "ui/im/OneToOneSource.h"

void OneToOneSource::composeSend() {
  view_.onSendButton();
}

void OneToOneSource::composeEditLastMessage() {
  view_.editLastMessage();
}

bool OneToOneSource::composeCanPaste(IMTextView* textView) {
  return view_.imTextViewCanPaste(textView);
}

void OneToOneSource::composeTyped() {
  const std::shared_ptr<Contact> peer = view_.peerContact();
  if (!peer || peer->isBotAccount()) return;
  const std::optional<qint64> userId = peer->userId;
  chatcompose::withSocketServicer([userId](BVSocketServicer& servicer) { servicer.sendTypingMsgToUserID(userId); });
}

void OneToOneSource::composeStoreDraft() {
  view_.storeInputText();
}

void OneToOneSource::composeSelectionChanged() {
  const auto& suggest = IMViewController::inputServices().updateTextToStickerSuggest;
  if (suggest) suggest(view_, view_.inputText());
}

void OneToOneSource::composeLayoutInput(double textHeight) {
  view_.updateTextContentViewLayout(textHeight);
}

void OneToOneSource::composeRelayout() {
  view_.layoutChatViews();
}

int OneToOneSource::composeSuggestionsPerRow() {
  return chatcompose::suggestionsPerRow(IMViewController::inputServices(), view_);
}

void OneToOneSource::composePickSuggestion(int index) {
  if (!chatcompose::pickSuggestion(IMViewController::inputServices(), view_, view_.stickerRecommendArr.at(index)))
    DLogWarn("%s sticker suggestions not available", "textViewDoCommand");
}

void OneToOneSource::composeSuggestionHighlight(int /*previous*/, std::optional<int> /*index*/) {
  chatcompose::suggestionHighlightChanged(IMViewController::inputServices(), view_);
}
