// The rows of the global search: a conversation with its matching messages, a group found through
// a member, and one matching message, with the searched words coloured.
#include "ChatTableCellSupport.h"
#include "ui/foundation/StyleUtil.h"

using namespace rowtest;

namespace {

QColor highlightColor() {
  return StyleUtil::colorWithHex(QStringLiteral("00D790"));
}

class ChatTableCellSearchTest : public RowTest {
 protected:
  void SetUp() override {
    RowTest::SetUp();
    cell.setFeatures(features());
    peer = contact(50, QStringLiteral("sam"), QStringLiteral("Sam"));
    // A chat hit is first filled as a chat-list row.
    ChatRoomPtr r = room(peer, chat(0, QStringLiteral("sam"), json({{"msg", QStringLiteral("latest")}})), 4);
    peer->mute = true;
    cell.setData(r, false);
  }

  // The coloured part of the preview line; empty when nothing is coloured.
  QString highlighted() const {
    if (cell.lastMessageRanges().isEmpty()) return QString();
    const ChatTableCellView::ColoredRange& range = cell.lastMessageRanges().first();
    EXPECT_EQ(range.color, highlightColor());
    return cell.lastMessageText().mid(range.start, range.length);
  }

  ChatTableCellView cell;
  ContactPtr peer;
};

TEST_F(ChatTableCellSearchTest, OneMatchingMessageIsColouredAtItsFirstOccurrenceIgnoringCase) {
  ChatPtr hit =
      chat(0, QStringLiteral("sam"), json({{"msg", QStringLiteral("Meet at the dock, the DOCK\r\nby nine")}}));
  hit->server_time = 1'700'900'000;
  cell.setSearchMatches(1, hit, QStringLiteral("DOCK"));
  EXPECT_EQ(cell.lastMessageText(), QStringLiteral("Meet at the dock, the DOCK by nine"));
  ASSERT_EQ(cell.lastMessageRanges().size(), 1);
  EXPECT_EQ(cell.lastMessageRanges().first().start, 12);
  EXPECT_EQ(highlighted(), QStringLiteral("dock"));
  EXPECT_TRUE(cell.isMuteHidden());
  EXPECT_TRUE(cell.isBadgeHidden());
  EXPECT_TRUE(cell.isTimeHidden());
  EXPECT_EQ(cell.timeText(), StyleUtil::chatCellDateString(hit->server_time));

  // Text that does not hold the search text keeps the plain line.
  cell.setSearchMatches(1, hit, QStringLiteral("harbour"));
  EXPECT_EQ(cell.lastMessageText(), hit->getMessageString());
  EXPECT_TRUE(cell.lastMessageRanges().isEmpty());
}

TEST_F(ChatTableCellSearchTest, SeveralMatchesAreCountedAndNoneLeavesTheChatPreview) {
  cell.setSearchMatches(3, nullptr, QStringLiteral("a"));
  EXPECT_EQ(cell.lastMessageText(), tr("related_messages").replace(QStringLiteral("%d"), QStringLiteral("3")));
  EXPECT_TRUE(cell.lastMessageRanges().isEmpty());
  EXPECT_TRUE(cell.isTimeHidden());

  ChatTableCellView fresh;
  fresh.setData(room(peer, chat(0, QStringLiteral("sam"), json({{"msg", QStringLiteral("latest")}}))), false);
  fresh.setSearchMatches(0, nullptr, QStringLiteral("x"));
  EXPECT_EQ(fresh.lastMessageText(), QStringLiteral("latest"));
  EXPECT_EQ(fresh.timeText(), QString());
  EXPECT_TRUE(fresh.isTimeHidden());

  // One match whose record is still being read: not the chat's own last message.
  fresh.setSearchMatches(1, nullptr, QStringLiteral("x"));
  EXPECT_EQ(fresh.lastMessageText(), QString(""));
  EXPECT_TRUE(fresh.lastMessageRanges().isEmpty());
}

TEST_F(ChatTableCellSearchTest, MatchTextByKind) {
  // An image matched by its caption, behind its kind's word in brackets.
  ChatPtr image = chat(2, QStringLiteral("sam"), json({{"msg", QStringLiteral("sunset pier")}}));
  cell.setSearchMatches(1, image, QStringLiteral("PIER"));
  EXPECT_EQ(cell.lastMessageText(),
            QStringLiteral("[") + foundation::localized(image->getMessageString()) + QStringLiteral("]sunset pier"));
  EXPECT_EQ(highlighted(), QStringLiteral("pier"));

  // A file behind "File" or "Photo" by its extension; no word for other extensions.
  cell.setSearchMatches(1, chat(8, "sam", json({{"file_name", "plan.pdf"}})), QStringLiteral("plan"));
  EXPECT_EQ(cell.lastMessageText(), QStringLiteral("[") + tr("File") + QStringLiteral("]plan.pdf"));
  EXPECT_EQ(highlighted(), QStringLiteral("plan"));
  cell.setSearchMatches(1, chat(8, "sam", json({{"file_name", "shot.png"}})), QStringLiteral("shot"));
  EXPECT_EQ(cell.lastMessageText(), QStringLiteral("[") + tr("Photo") + QStringLiteral("]shot.png"));
  cell.setSearchMatches(1, chat(8, "sam", json({{"file_name", "tune.mp3"}})), QStringLiteral("tune"));
  EXPECT_EQ(cell.lastMessageText(), QStringLiteral("tune.mp3"));

  // A comment on a post by its comment alone.
  cell.setSearchMatches(1, chat(702, "sam", json({{"comment_msg", "lovely view"}, {"creator_name", "x"}})),
                        QStringLiteral("view"));
  EXPECT_EQ(cell.lastMessageText(), QStringLiteral("lovely view"));
  EXPECT_EQ(highlighted(), QStringLiteral("view"));
}

TEST_F(ChatTableCellSearchTest, AGroupFoundThroughAMemberNamesTheFirstMember) {
  GroupInfoPtr g = group(400, QStringLiteral("Crew"), groupChat(0, "bob", json({{"msg", "x"}})));
  g->badge = 3;
  g->searchResultContacts = {QVariant::fromValue(contact(1, "kim", "Kim Match")),
                             QVariant::fromValue(contact(2, "kit", "Kit Match"))};
  ChatTableCellView row;
  row.setData(g, false);
  row.setSearchGroupData(g);
  const QString prefix = tr("contain") + QStringLiteral(": ");
  EXPECT_EQ(row.lastMessageText(), prefix + QStringLiteral("Kim Match"));
  ASSERT_EQ(row.lastMessageRanges().size(), 1);
  EXPECT_EQ(row.lastMessageRanges().first().start, prefix.size());
  EXPECT_EQ(row.lastMessageRanges().first().length, QStringLiteral("Kim Match").size());
  EXPECT_EQ(row.lastMessageRanges().first().color, highlightColor());
  EXPECT_TRUE(row.isBadgeHidden());
  EXPECT_TRUE(row.isTimeHidden());
  EXPECT_EQ(row.nameText(), QStringLiteral("Crew (5)"));
}

TEST_F(ChatTableCellSearchTest, OneMessageRowFillsItselfThroughTheDelegate) {
  NameTable names;
  names.names.insert(QStringLiteral("sam"), QStringLiteral("Sam Sender"));
  ChatTableCellView row;
  row.setDisplayNameDelegate(&names);
  row.setSelectMode(false);
  GroupChatPtr hit = groupChat(0, QStringLiteral("sam"), json({{"msg", QStringLiteral("one\ntwo\r\nthree")}}));
  hit->setID(77);
  hit->server_time = 1'701'000'000;
  row.setSearchMessage(hit, QStringLiteral("TWO"));
  EXPECT_EQ(row.key(), QStringLiteral("77"));
  EXPECT_EQ(row.nameText(), QStringLiteral("Sam Sender"));
  EXPECT_EQ(row.toolTip(), QString());
  EXPECT_FALSE(row.isTimeHidden());
  EXPECT_EQ(row.timeText(), StyleUtil::chatCellDateString(hit->server_time));
  // Every "\n" is a blank in the matched text; other breaks stay.
  EXPECT_EQ(row.lastMessageText(), QStringLiteral("one two\r three"));
  ASSERT_EQ(row.lastMessageRanges().size(), 1);
  EXPECT_EQ(row.lastMessageText().mid(row.lastMessageRanges().first().start, 3), QStringLiteral("two"));
  // No photo key: an initials picture at once.
  EXPECT_FALSE(row.avatarImage().isNull());
  EXPECT_TRUE(row.isInitialsHidden());

  // Without a delegate the name is empty.
  ChatTableCellView bare;
  bare.setSearchMessage(hit, QString());
  EXPECT_EQ(bare.nameText(), QString());
  EXPECT_EQ(bare.lastMessageText(), QStringLiteral("one\ntwo three"));
  EXPECT_TRUE(bare.lastMessageRanges().isEmpty());

  // A picture that loads late is shown only while the row still shows this message.
  ChatTableCellView::AvatarArrived arrived;
  ChatTableCellView::setAvatarImageProvider([&](const QString&, ChatTableCellView::AvatarArrived done) {
    arrived = std::move(done);
    return QImage();
  });
  names.photoKeys.insert(QStringLiteral("sam"), QStringLiteral("photo-sam"));
  row.prepareForReuse();
  row.setSearchMessage(hit, QString());
  EXPECT_TRUE(row.avatarImage().isNull());
  ASSERT_TRUE(arrived);
  QImage photo(6, 6, QImage::Format_ARGB32);
  photo.fill(Qt::blue);
  arrived(photo);
  EXPECT_EQ(row.avatarImage(), photo);
}

}  // namespace
