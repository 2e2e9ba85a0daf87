#pragma once
// The "unread messages" mark once its rows were read: shown while they are first seen, it then
// follows the rows' read state again, so a chat shown again carries no mark over rows already
// read. GUI thread only.
class BaseMessageViewController;

namespace chatunreadmark {

// Places the mark by the rows' read state now (on the first unread row, or nowhere) and redraws
// the list when a row's mark changed.
void followReadRows(BaseMessageViewController& view);

}  // namespace chatunreadmark
