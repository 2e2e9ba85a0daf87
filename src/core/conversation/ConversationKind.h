#pragma once
// The kinds of conversation the one chat view shows. What differs between them is decided by the
// kind's conversation source (ui/chat/ConversationSource.h); what they share lives in the
// timeline core and in this folder, which holds no widgets.
namespace conversation {

enum class Kind { OneToOne, Group, AnonymousGroup, Broadcast };

constexpr bool isGroupKind(Kind kind) {
  return kind == Kind::Group || kind == Kind::AnonymousGroup;
}

}  // namespace conversation
