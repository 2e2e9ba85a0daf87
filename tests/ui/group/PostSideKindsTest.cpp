// The posts side list cases every chat kind shares, one table over the kinds' views: the panel
// with the header button and the setting, the first page with pending notes and the new mark, the
// reload triggers, a card clicked, the panel's requests to the main window and messages chosen
// into a post or album. Here because this binary links both the one-to-one and the group view.
#include "../im/OneToOnePostsFixture.h"
#include "GroupPostsFixture.h"

namespace {

template <class Kind>
class PostSideKinds : public Kind {};

using Kinds = ::testing::Types<postside::OneToOnePosts, postside::GroupPosts>;
TYPED_TEST_SUITE(PostSideKinds, Kinds);

TYPED_TEST(PostSideKinds, ThePanelFollowsTheHeaderButtonAndTheSetting) {
  postside::panelFollowsTheHeaderButtonAndTheSetting(*this);
}

TYPED_TEST(PostSideKinds, TheFirstPageListsPendingNotesFirstAndMarksANewPostOfTheOthers) {
  postside::firstPageWithPendingNotesAndTheNewMark(*this);
}

TYPED_TEST(PostSideKinds, ReloadTriggersAndCancellingAPendingNote) {
  postside::reloadTriggersAndCancellingAPendingNote(*this);
}

TYPED_TEST(PostSideKinds, ACardClickedInAWindowThatGrewOpensThePost) {
  postside::aCardClickedInAWindowThatGrewOpensThePost(*this);
}

TYPED_TEST(PostSideKinds, ThePanelsClicksMakeTheMainWindowsRequests) {
  postside::delegateCallsMakeTheMainWindowsRequests(*this);
  ASSERT_FALSE(this->delegate.requests.empty());
  this->expectRequestTarget(this->delegate.requests.back());
}

TYPED_TEST(PostSideKinds, ChosenMessagesBecomeAPostOrAnAlbum) {
  postside::chosenMessagesBecomeAPostOrAnAlbum(*this);
}

}  // namespace
