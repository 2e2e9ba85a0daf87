// How the reaction picker behaves by kind of conversation.
#include <gtest/gtest.h>

#include "core/conversation/ReactionRules.h"

namespace {

using conversation::Kind;

TEST(ReactionRulesTest, OnlyTheOneToOnePickerGoesOnAClickOutsideAndOnlyGroupsForgetAnEarlierOwner) {
  struct Case {
    Kind kind;
    bool removed;
    bool ownerCleared;
  };
  for (const Case& c : {Case{Kind::OneToOne, true, false}, Case{Kind::Group, false, true},
                        Case{Kind::AnonymousGroup, false, true}, Case{Kind::Broadcast, false, false}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(conversation::reactionRules(c.kind).pickerRemovedOnOutsideClick, c.removed);
    EXPECT_EQ(conversation::reactionRules(c.kind).ownerClearedWithoutOwnReaction, c.ownerCleared);
  }
}

}  // namespace
