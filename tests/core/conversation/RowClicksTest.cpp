// Which step a click on a row's bubble answers with, by kind of conversation.
#include <gtest/gtest.h>

#include "core/conversation/RowClicks.h"
#include "core/foundation/MessageKinds.h"

namespace {

using conversation::BubbleClick;
using conversation::Kind;

struct Case {
  int msgType;
  BubbleClick oneToOne;
  BubbleClick group;  // an anonymous group answers alike
  BubbleClick broadcast;
};

const Case kCases[] = {
    {foundation::kTypeContactCard, BubbleClick::ContactCard, BubbleClick::ContactCard, BubbleClick::ContactCard},
    {foundation::kTypeVoice, BubbleClick::PlayVoice, BubbleClick::PlayVoice, BubbleClick::PlayVoice},
    {foundation::kTypeVideo, BubbleClick::Video, BubbleClick::Video, BubbleClick::Video},
    {foundation::kTypeImage, BubbleClick::Gallery, BubbleClick::Gallery, BubbleClick::Gallery},
    {foundation::kTypeSticker, BubbleClick::Sticker, BubbleClick::Sticker, BubbleClick::Sticker},
    // A broadcast list has no quotes, notices, calls or boards.
    {foundation::kTypeText, BubbleClick::QuoteOrPlace, BubbleClick::QuoteOrPlace, BubbleClick::None},
    {foundation::kTypeAnnouncementPhoto, BubbleClick::OpenFile, BubbleClick::OpenFile, BubbleClick::None},
    {foundation::kTypePostAdded, BubbleClick::Post, BubbleClick::Post, BubbleClick::None},
    {foundation::kTypePostShared, BubbleClick::Post, BubbleClick::Post, BubbleClick::None},
    {foundation::kTypeAnnouncement, BubbleClick::Post, BubbleClick::Post, BubbleClick::None},
    {foundation::kTypeAlbumPosted, BubbleClick::Post, BubbleClick::Post, BubbleClick::None},
    {foundation::kTypeAlbumItemsAdded, BubbleClick::Post, BubbleClick::Post, BubbleClick::None},
    // Only a group's album notices of a new name or cover open the post.
    {foundation::kTypeAlbumRenamed, BubbleClick::None, BubbleClick::Post, BubbleClick::None},
    {foundation::kTypeAlbumCoverChanged, BubbleClick::None, BubbleClick::Post, BubbleClick::None},
    {foundation::kTypeAlbumDeleted, BubbleClick::None, BubbleClick::None, BubbleClick::None},
    {foundation::kTypePostCommented, BubbleClick::CommentedPost, BubbleClick::CommentedPost, BubbleClick::None},
    // A call record calls the person back; a group's call attendance opens the group call.
    {foundation::kTypeCall, BubbleClick::Call, BubbleClick::None, BubbleClick::None},
    {foundation::kTypeConference, BubbleClick::None, BubbleClick::Call, BubbleClick::None},
    {foundation::kTypeKanbanCardAdded, BubbleClick::KanbanCard, BubbleClick::KanbanCard, BubbleClick::None},
    {foundation::kTypeKanbanDueDateAdded, BubbleClick::KanbanCard, BubbleClick::KanbanCard, BubbleClick::None},
    {foundation::kTypeKanbanDelegateSet, BubbleClick::None, BubbleClick::None, BubbleClick::None},
    {foundation::kTypeKanbanAllCardsMoved, BubbleClick::KanbanBoard, BubbleClick::KanbanBoard, BubbleClick::None},
    {foundation::kTypeKanbanCardShared, BubbleClick::SharedCard, BubbleClick::SharedCard, BubbleClick::None},
    // Albums answer through their photos; files through their icon.
    {foundation::kTypeAlbum, BubbleClick::None, BubbleClick::None, BubbleClick::None},
    {foundation::kTypeFile, BubbleClick::None, BubbleClick::None, BubbleClick::None},
    {foundation::kTypeHidden, BubbleClick::None, BubbleClick::None, BubbleClick::None},
};

TEST(RowClicksTest, EachKindOfConversationAnswersTheBubbleOfEachRowKind) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.msgType);
    EXPECT_EQ(conversation::bubbleClick(Kind::OneToOne, c.msgType), c.oneToOne);
    EXPECT_EQ(conversation::bubbleClick(Kind::Group, c.msgType), c.group);
    EXPECT_EQ(conversation::bubbleClick(Kind::AnonymousGroup, c.msgType), c.group);
    EXPECT_EQ(conversation::bubbleClick(Kind::Broadcast, c.msgType), c.broadcast);
  }
}

}  // namespace
