#pragma once
// Item-data roles shared by the models and the row delegate of every list of conversations.
#include <Qt>

namespace chatlist {

// The row object (QVariant holding a chatlist::ChatListRow).
constexpr int kChatListRowRole = Qt::UserRole + 1;
// Edit mode: whether the row's conversation is ticked (bool).
constexpr int kChatListCheckedRole = Qt::UserRole + 2;

}  // namespace chatlist
