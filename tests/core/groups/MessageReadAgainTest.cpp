// A message record read again by its own id comes from its own kind's table: the one-to-one, group,
// broadcast and album tables each hold a row of the same id, with payloads of their own.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <typeinfo>

#include "ChatTestSupport.h"
#include "MessageRows.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupChat.h"
#include "core/groups/MessageReadAgain.h"
#include "core/rooms/AlbumMedia.h"

namespace {

using MessageReadAgainTest = chattest::ChatTest;

TEST_F(MessageReadAgainTest, EveryKindReadsItsOwnTable) {
  const ChatPtr chat = messagerows::chat(7).text(QStringLiteral("one-to-one")).store();
  const GroupChatPtr group = messagerows::group<GroupChat>(11).text(QStringLiteral("group")).store();
  const BroadcastChatPtr broadcast = messagerows::group<BroadcastChat>(5).text(QStringLiteral("broadcast")).store();
  const AlbumMediaPtr album = AlbumMedia::createMedia({}, 2, 7, accountName, 2, QStringLiteral("a"), 0, false);
  album->setText(QStringLiteral("album"));
  inDB([&](database::Connection& db) { ASSERT_TRUE(album->createWithDB(db)); });
  // The first row of each table.
  ASSERT_EQ(chat->chatId(), group->chatId());
  ASSERT_EQ(group->chatId(), broadcast->chatId());
  ASSERT_EQ(broadcast->chatId(), album->chatId());

  struct Case {
    std::shared_ptr<MessageProtocol> row;
    QString text;
    bool readsHidden;  // an album photo has no hidden-row read
  };
  const Case cases[] = {{chat, QStringLiteral("one-to-one"), true},
                        {group, QStringLiteral("group"), true},
                        {broadcast, QStringLiteral("broadcast"), true},
                        {album, QStringLiteral("album"), false}};
  for (const Case& c : cases) {
    const char* kind = typeid(*c.row).name();
    SCOPED_TRACE(kind);
    std::shared_ptr<MessageProtocol> onHandle;
    inDB([&](database::Connection& db) { onHandle = messagereread::readShown(*c.row, db); });
    std::vector<std::shared_ptr<MessageProtocol>> reads{messagereread::readShown(*c.row), onHandle};
    if (c.readsHidden)
      reads.push_back(messagereread::readEvenHide(*c.row));
    else
      EXPECT_FALSE(messagereread::readEvenHide(*c.row));
    for (const auto& fresh : reads) {
      ASSERT_TRUE(fresh);
      EXPECT_STREQ(typeid(*fresh).name(), kind);
      EXPECT_EQ(fresh->text(), c.text);
    }
  }

  // A hidden message is not read as shown; a record without an id reads nothing.
  inDB([&](database::Connection& db) {
    ASSERT_TRUE(
        db.executeUpdate(QStringLiteral("UPDATE BroadcastMessage SET show = 0 WHERE id = ?"), {*broadcast->chatId()}));
  });
  EXPECT_FALSE(messagereread::readShown(*broadcast));
  EXPECT_TRUE(messagereread::readEvenHide(*broadcast));
  EXPECT_TRUE(messagereread::readShown(*group));
  EXPECT_FALSE(messagereread::readShown(BroadcastChat()));
}

}  // namespace
