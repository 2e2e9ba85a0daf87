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
    // One expected value serves two rules, the unsent reaction and the failed emoji download, so
    // the table holds only while both agree for each kind.
    bool failuresTold;
  };
  // The two group kinds share one set of values. A broadcast list differs from them only in
  // keeping the owner, and from the one-to-one chat in leaving the picker up and telling no
  // failures.
  for (const Case& c : {Case{Kind::OneToOne, true, false, true}, Case{Kind::Group, false, true, false},
                        Case{Kind::AnonymousGroup, false, true, false}, Case{Kind::Broadcast, false, false, false}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const conversation::ReactionRules rules = conversation::reactionRules(c.kind);
    EXPECT_EQ(rules.pickerRemovedOnOutsideClick, c.removed);
    EXPECT_EQ(rules.ownerClearedWithoutOwnReaction, c.ownerCleared);
    // Only the one-to-one chat tells of a reaction it could not send or an emoji catalogue it
    // could not fetch.
    EXPECT_EQ(rules.unsentReactionTold, c.failuresTold);
    EXPECT_EQ(rules.emojiDownloadFailureTold, c.failuresTold);
  }
}

}  // namespace

namespace {

TEST(ReactionRulesTest, TheReactionButtonShowsOnMessagesOfTheUsersOwnKindsOnly) {
  // The kind is streamed into the failure message because the loop sets no trace; without it a
  // failure would not say which kind broke.
  for (const int kind :
       {foundation::kTypeText, foundation::kTypeImage, foundation::kTypeVoice, foundation::kTypeVideo,
        foundation::kTypeGif, foundation::kTypeFile, foundation::kTypeSticker, foundation::kTypeContactCard})
    EXPECT_TRUE(conversation::offersReactionButton(kind)) << kind;
  // Calls, albums, notices and hidden messages must be refused by name here. A kind added later is
  // covered only once it stands in one of the two lists.
  for (const int kind : {foundation::kTypeCall, foundation::kTypeAlbum, foundation::kTypeAnnouncement,
                         foundation::kTypePin, foundation::kTypePostAdded, foundation::kTypeKanbanCardAdded,
                         foundation::kTypeHidden, foundation::kTypeConference})
    EXPECT_FALSE(conversation::offersReactionButton(kind)) << kind;
}

}  // namespace
