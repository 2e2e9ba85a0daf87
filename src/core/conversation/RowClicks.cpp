/*
 * Turns a conversation kind and a message type into the one step a bubble click answers with, as a
 * pure lookup that keeps no state. Broadcast lists are settled first by their own small table.
 * Other conversations borrow that table for the five types they share with it and decide the rest
 * in a larger switch, where a few types also depend on whether the kind is a group. A type without
 * a case does nothing.
 */
#include "core/conversation/RowClicks.h"

#include "core/foundation/MessageKinds.h"

namespace conversation {

namespace {

// A broadcast list holds only the user's own messages as sent: no quotes, notices or calls.
BubbleClick broadcastBubble(int msgType) {
  switch (msgType) {
    case foundation::kTypeContactCard:
      return BubbleClick::ContactCard;
    case foundation::kTypeVoice:
      return BubbleClick::PlayVoice;
    case foundation::kTypeVideo:
      return BubbleClick::Video;
    case foundation::kTypeImage:
      return BubbleClick::Gallery;
    case foundation::kTypeSticker:
      return BubbleClick::Sticker;
    default:
      return BubbleClick::None;
  }
}

}  // namespace

BubbleClick bubbleClick(Kind kind, int msgType) {
  // Must come before the switch: a text in a broadcast list then gives None, where the switch
  // would give QuoteOrPlace.
  if (kind == Kind::Broadcast) return broadcastBubble(msgType);
  const bool group = isGroupKind(kind);
  switch (msgType) {
    case foundation::kTypeContactCard:
    case foundation::kTypeVoice:
    case foundation::kTypeVideo:
    case foundation::kTypeImage:
    case foundation::kTypeSticker:
      // These five answers live in broadcastBubble, so a change there reaches every kind. A type
      // added only there still falls to the default here.
      return broadcastBubble(msgType);
    case foundation::kTypeText:
      return BubbleClick::QuoteOrPlace;
    case foundation::kTypeAnnouncementPhoto:
      return BubbleClick::OpenFile;
    case foundation::kTypePostAdded:
    case foundation::kTypePostShared:
    case foundation::kTypeAnnouncement:
    case foundation::kTypeAlbumPosted:
    case foundation::kTypeAlbumItemsAdded:
      return BubbleClick::Post;
    // A group's album notices also tell of renamed albums and new covers.
    case foundation::kTypeAlbumRenamed:
    case foundation::kTypeAlbumCoverChanged:
      return group ? BubbleClick::Post : BubbleClick::None;
    case foundation::kTypePostCommented:
      return BubbleClick::CommentedPost;
    case foundation::kTypeCall:
      // Calls and conferences mirror each other: kTypeCall answers only outside groups,
      // kTypeConference only inside them.
      return group ? BubbleClick::None : BubbleClick::Call;
    case foundation::kTypeConference:
      return group ? BubbleClick::Call : BubbleClick::None;
    case foundation::kTypeKanbanCardAdded:
    case foundation::kTypeKanbanCardMoved:
    case foundation::kTypeKanbanCardEvent:
    case foundation::kTypeKanbanDueSoon:
    case foundation::kTypeKanbanOverdue:
    case foundation::kTypeKanbanDueDateAdded:
      return BubbleClick::KanbanCard;
    case foundation::kTypeKanbanAllCardsMoved:
      return BubbleClick::KanbanBoard;
    case foundation::kTypeKanbanCardShared:
      return BubbleClick::SharedCard;
    default:
      // Albums answer through their own photos.
      return BubbleClick::None;
  }
}

}  // namespace conversation
