/*
 * Stores chat rows of several kinds, rooms and senders, runs the keyword searches over them and
 * compares the returned ids. The helpers turn a JSON object into a message body and save it as a
 * row, and the tests then compare id lists, so an assertion checks the order of the hits as well
 * as which rows were found. The rows that must not appear are stored without keeping their
 * pointer.
 */
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QStringList>

#include "ChatTestSupport.h"
#include "MessageRows.h"
#include "core/foundation/MiscUtil.h"

namespace {

QString payload(const QJsonObject& object) {
  return MiscUtil::dictionaryToString(object);
}
QString textPayload(const QString& msg) {
  return payload({{"msg", msg}});
}

class ChatSearchTest : public chattest::ChatTest {
 protected:
  // A stored row with the given room, author and server time.
  ChatPtr add(int kind, const QString& body, int room = 7, const QString& owner = QString(),
              std::optional<double> serverTime = std::nullopt, int show = 1) {
    // A null owner, which both the default argument and {} give, becomes accountName. Local times
    // rise by one second per row, starting at 1700000001, so rows without a server time still have
    // distinct times.
    return messagerows::chat(room)
        .sender(owner.isNull() ? accountName : owner)
        .kind(kind)
        .show(show)
        .fromDevice(1)
        .time(1700000000 + (++counter_))
        .serverTime(serverTime)
        .text(body)
        .store();
  }

  // Keeps the order of the rows. A row without an id becomes -1, so reading it never fails.
  static QList<qint64> ids(const QList<ChatPtr>& rows) {
    QList<qint64> list;
    for (const ChatPtr& row : rows) list.append(row->chatId().value_or(-1));
    return list;
  }
  static qint64 id(const ChatPtr& row) { return row->chatId().value_or(-1); }

 private:
  // Starts at 0 in each test because gtest builds a new fixture object for every one.
  int counter_ = 0;
};

// Server times ending in 300, 200, 100 and 050 give file, caption, text, comment. The kanban row
// is the eighth stored, so its local time 1700000008 puts it last.
TEST_F(ChatSearchTest, FindsSeenTextInAnyCaseNewestFirst) {
  const ChatPtr text = add(Chat::kTypeText, textPayload("Meet at the Harbour"), 7, {}, 1700000100);
  const ChatPtr file =
      add(Chat::kTypeFile, payload({{"file_name", "harbour-plan.pdf"}, {"file_path", "x"}}), 8, {}, 1700000300);
  const ChatPtr caption = add(Chat::kTypeImage, payload({{"msg", "HARBOUR at dusk"}}), 9, {}, 1700000200);
  // The keyword only in a part of the payload the user does not see.
  add(Chat::kTypeImage, payload({{"msg", "dusk"}, {"image_path", "harbour.jpg"}}), 7, {}, 1700000400);
  // The text matches, but a show value of 0 keeps the row out.
  add(Chat::kTypeText, textPayload("harbour, hidden"), 7, {}, 1700000500, 0);
  add(Chat::kTypeVoice, payload({{"voice_path", "harbour.m4a"}}), 7, {}, 1700000600);
  // For this kind the hit comes from comment_msg, as msg holds only "x".
  const ChatPtr comment = add(702, payload({{"comment_msg", "nice harbour"}, {"msg", "x"}}), 7, {}, 1700000050);
  // No server time: ordered by its local time, earlier than every server time above.
  const ChatPtr kanban = add(902, payload({{"msg", "Harbour card"}}), 7);

  EXPECT_EQ(ids(Chat::searchTextMessage("harbour")),
            (QList<qint64>{id(file), id(caption), id(text), id(comment), id(kanban)}));
}

TEST_F(ChatSearchTest, LiteralMatchDropsWhatTheLikePatternLetsThrough) {
  const ChatPtr percent = add(Chat::kTypeText, textPayload("now 50% off"));
  add(Chat::kTypeText, textPayload("500 off"));  // "%50%%" passes it
  // Contains 50 but no percent sign, so it must also be dropped.
  add(Chat::kTypeText, textPayload("50 cents"));
  const ChatPtr underscore = add(Chat::kTypeText, textPayload("a_b"));
  add(Chat::kTypeText, textPayload("axb"));  // "_" passes it

  EXPECT_EQ(ids(Chat::searchTextMessage("50%")), (QList<qint64>{id(percent)}));
  EXPECT_EQ(ids(Chat::searchTextMessage("a_b")), (QList<qint64>{id(underscore)}));
}

// The upper-case "HI" also shows that case is ignored when the keyword needs escaping.
TEST_F(ChatSearchTest, EscapedCharactersMatchThroughTheEscapedPattern) {
  const ChatPtr quoted = add(Chat::kTypeText, textPayload("she said \"hi\" twice"));
  const ChatPtr slashed = add(Chat::kTypeText, textPayload("path a/b\\c"));
  add(Chat::kTypeText, textPayload("she said hi twice"));

  // Stored as \"hi\" and a\/b\\c: only the escaped pattern lets these rows through.
  EXPECT_EQ(ids(Chat::searchTextMessage("\"HI\"")), (QList<qint64>{id(quoted)}));
  EXPECT_EQ(ids(Chat::searchTextMessage("a/b\\c")), (QList<qint64>{id(slashed)}));
}

// Without a sender the room search returns both authors, newest first; with one it narrows to that
// author. The row in room 8 must never appear.
TEST_F(ChatSearchTest, ScopesLimitRoomAndSender) {
  const ChatPtr mine = add(Chat::kTypeText, textPayload("apple pie"), 7, {}, 1700000100);
  const ChatPtr peers = add(Chat::kTypeText, textPayload("apple tart"), 7, "peer", 1700000200);
  add(Chat::kTypeText, textPayload("apple juice"), 8, "peer", 1700000300);

  EXPECT_EQ(ids(Chat::searchTextMessageInChat("APPLE", 7)), (QList<qint64>{id(peers), id(mine)}));
  EXPECT_EQ(ids(Chat::searchTextMessageInChat("apple", 7, "peer")), (QList<qint64>{id(peers)}));
  EXPECT_TRUE(Chat::searchTextMessageInChat("apple", 9).isEmpty());
}

TEST_F(ChatSearchTest, EmptyKeywordWithSenderListsEverySearchableKind) {
  QList<qint64> expected;
  double serverTime = 1700001000;
  // These payloads hold no visible text, so the rows can only be listed because the keyword is
  // empty. Server times climb from 1700001010 to 1700001050, and prepending therefore builds the
  // newest-first order.
  for (int kind : {0, 2, 8, 702, 902})
    expected.prepend(id(add(kind, payload({{"x", 1}}), 7, "peer", serverTime += 10)));
  // This row and the next three each break one condition: kind, show, sender, room. Their later
  // server times would put them at the front if they got through.
  add(Chat::kTypeVoice, payload({{"x", 1}}), 7, "peer", serverTime += 10);
  add(Chat::kTypeText, payload({{"x", 1}}), 7, "peer", serverTime += 10, 0);
  add(Chat::kTypeText, payload({{"x", 1}}), 7, accountName, serverTime += 10);
  add(Chat::kTypeText, payload({{"x", 1}}), 8, "peer", serverTime += 10);

  EXPECT_EQ(ids(Chat::searchTextMessageInChat(QString(""), 7, "peer")), expected);
  EXPECT_EQ(ids(Chat::searchTextMessageInChatRoomID(7, "peer")), expected);
}

}  // namespace
