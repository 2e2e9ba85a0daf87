#pragma once
// What a click on a row's bubble does, by kind of conversation and kind of row. The chat view's
// shared click handling asks here which step a bubble answers with; how the step is carried out
// for a kind (which window, which manager) is the conversation source's.
#include "core/conversation/ConversationKind.h"

namespace conversation {

enum class BubbleClick {
  None,
  ContactCard,    // the card's contact
  PlayVoice,      // the stored recording
  QuoteOrPlace,   // a text: the quoted message, else the map page of a shared place
  Video,          // cancel, open or download
  Gallery,        // a photo: the conversation's gallery at it
  OpenFile,       // the announcement's photo file
  Post,           // a post or note notice: the post's page
  CommentedPost,  // the post a comment was made on
  Call,           // a call record (one-to-one) or a group call's attendance
  KanbanCard,     // the card a kanban notice is about
  KanbanBoard,    // the room's kanban board
  SharedCard,     // a card shared from another room's board
  Sticker,        // the quoted message, else the sticker's set
};

// The step a click on the bubble of a row of `msgType` answers with in a conversation of `kind`.
BubbleClick bubbleClick(Kind kind, int msgType);

}  // namespace conversation
