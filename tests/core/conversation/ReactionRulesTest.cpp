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

namespace {

TEST(ReactionRulesTest, TheReactionButtonShowsOnMessagesOfTheUsersOwnKindsOnly) {
  for (const int kind :
       {foundation::kTypeText, foundation::kTypeImage, foundation::kTypeVoice, foundation::kTypeVideo,
        foundation::kTypeGif, foundation::kTypeFile, foundation::kTypeSticker, foundation::kTypeContactCard})
    EXPECT_TRUE(conversation::offersReactionButton(kind)) << kind;
  for (const int kind : {foundation::kTypeCall, foundation::kTypeAlbum, foundation::kTypeAnnouncement,
                         foundation::kTypePin, foundation::kTypePostAdded, foundation::kTypeKanbanCardAdded,
                         foundation::kTypeHidden, foundation::kTypeConference})
    EXPECT_FALSE(conversation::offersReactionButton(kind)) << kind;
}

}  // namespace
