#pragma once
// The "unread messages" mark once its rows were read: shown while they are first seen, it goes
// once the user has read past it (sent something in the chat, or left it), and a chat the user
// comes back to marks the first row that came unread meanwhile. GUI thread only.
class BaseMessageViewController;

namespace chatunreadmark {

// Places the mark by the rows' read state now (on the first unread row, or nowhere) and redraws
// the list when a row's mark changed. Nothing when no row is marked.
void followReadRows(BaseMessageViewController& view);

// The user came back to the chat (its window became the active one), before its rows are marked
// read: when rows came unread meanwhile, the mark moves to the first of them; otherwise it stays.
void cameBack(BaseMessageViewController& view);

// The user sent something in the chat: what is above was read, the mark goes.
void readPast(BaseMessageViewController& view);

}  // namespace chatunreadmark
