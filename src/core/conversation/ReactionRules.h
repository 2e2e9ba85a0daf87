#pragma once
// How the reaction picker behaves, by kind of conversation.
#include "core/conversation/ConversationKind.h"
#include "core/foundation/MessageKinds.h"

namespace conversation {

struct ReactionRules {
  // A click outside the picker's bar removes the picker; the next opening makes a new one.
  bool pickerRemovedOnOutsideClick = false;
  // Opening the picker on a message the user has not reacted to forgets the owner of the
  // reaction read for an earlier message.
  bool ownerClearedWithoutOwnReaction = false;
  // The user is told when a reaction cannot be sent (the chat has nowhere to send it), and when
  // the emoji catalogue cannot be downloaded; otherwise only the log has it.
  bool unsentReactionTold = false;
  bool emojiDownloadFailureTold = false;
};

constexpr ReactionRules reactionRules(Kind kind) {
  switch (kind) {
    case Kind::OneToOne:
      return {true, false, true, true};
    case Kind::Group:
    case Kind::AnonymousGroup:
      return {false, true, false, false};
    case Kind::Broadcast:
      break;
  }
  // A broadcast list's rows carry no reactions.
  return {};
}

// Whether a row of `msgType` shows the reaction button: texts, photos, voice, videos, GIFs,
// files, stickers and contact cards.
constexpr bool offersReactionButton(int msgType) {
  switch (msgType) {
    case foundation::kTypeText:
    case foundation::kTypeImage:
    case foundation::kTypeVoice:
    case foundation::kTypeVideo:
    case foundation::kTypeGif:
    case foundation::kTypeFile:
    case foundation::kTypeSticker:
    case foundation::kTypeContactCard:
      return true;
    default:
      return false;
  }
}

}  // namespace conversation
