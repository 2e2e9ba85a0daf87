// The body of a desktop notification by kind and preview mode, through the manager's whole
// decision against a real account database, in English.
#include <gtest/gtest.h>

#include "NotificationManagerTestSupport.h"
#include "core/foundation/TextCut.h"

using notificationtest::NotificationManagerTest;
using notificationtest::Received;

namespace {

// Each test describes an incoming message as a Received, has the fixture's bodyOf turn it into the
// notification's body, and compares the text. A row lists the room key, the kind, the text, the
// sender, the age in seconds, then flags for quoting the account, mentioning it and being private;
// trailing values may be left out. Preferences are written for accountName before bodyOf runs,
// because they decide how much of the message shows. The kanban test also installs a callback that
// supplies lines for some kinds.
const QString kSelfMode = QStringLiteral("You have a new message");

}  // namespace

// Hidden previews: with nothing stored, mode 1 and a private message only say that something
// arrived; mode 2 names the sender. A conference call is hidden like any other kind.
TEST_F(NotificationManagerTest, PreviewModesHideTheMessageOfEveryKindConferenceCallsToo) {
  struct Case {
    const char* what;
    std::optional<qint64> mode;  // none: nothing stored
    Received message;
    QString body;
  };
  // The same payload gives this line in mode 3 and the generic text in mode 1, so the hidden rows
  // can't pass merely because the kind has no line of its own.
  const QString joined = QStringLiteral("Bob Builder joined the conference call.");
  // Room and sender are separate: in chatroom#77 the sender is named Bobby, the member name, while
  // in the one-to-one room the same person is Bob Builder. Mode 7 shows that an unlisted value
  // acts like 3, and the private rows use mode 3 to show that the flag outweighs the preference.
  const std::vector<Case> cases = {
      {"no preference, text", std::nullopt, {"bob", 0, "hi"}, kSelfMode},
      {"no preference, photo", std::nullopt, {"bob", 2}, kSelfMode},
      {"no preference, group text", std::nullopt, {"chatroom#77", 0, "hi"}, kSelfMode},
      {"no preference, reminder", std::nullopt, {"bob", 400}, kSelfMode},
      {"no preference, conference call", std::nullopt, {"bob", 130, "{}"}, kSelfMode},
      {"mode 1", 1, {"bob", 0, "hi"}, kSelfMode},
      {"mode 1, conference call", 1, {"bob", 130, "{}"}, kSelfMode},
      {"mode 2", 2, {"bob", 0, "hi"}, "New message from Bob Builder"},
      {"mode 2, group", 2, {"chatroom#77", 3}, "New message from Bobby"},
      {"mode 2, conference call",
       2,
       {"chatroom#77", 130, R"({"conference_call_attendance":2})"},
       "New message from Bobby"},
      {"mode 3", 3, {"bob", 0, "hi"}, "hi"},
      {"another mode shows the message", 7, {"bob", 0, "hi"}, "hi"},
      {"private, mode 3", 3, {"bob", 0, "hi", "bob", 0, false, false, true}, kSelfMode},
      {"private conference call", 3, {"bob", 130, "{}", "bob", 0, false, false, true}, kSelfMode},
      {"mode 3, conference call", 3, {"bob", 130, "{}"}, joined},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one account, so each writes its own mode; a null QVariant takes the stored
    // value away again, which keeps a row independent of those before it. A failed write ends the
    // test, as the body would then be judged under the wrong mode.
    ASSERT_TRUE(
        c.mode ? prefs().setNotificationPreviewMode(*c.mode, accountName)
               : prefs().setAccountPreference(QVariant(), AccountPreferenceManager::kNotificationPreview, accountName));
    EXPECT_EQ(bodyOf(c.message), c.body);
  }
}

// With previews on, every kind's own body; names are the group member's, the contact's, the
// account's own, else the account name.
TEST_F(NotificationManagerTest, EachKindHasItsBody) {
  ASSERT_TRUE(prefs().setNotificationPreviewMode(3, accountName));
  // Needed by the last row, where the account is the sender and must appear under this name
  // instead of its account name.
  ASSERT_TRUE(prefs().setDisplayName(QStringLiteral("Me Myself"), accountName));
  const QString me = accountName;
  struct Case {
    const char* what;
    Received message;
    QString body;
  };
  // Null and empty text differ: a null text of kind 0 counts as undecrypted and names the sender,
  // while an empty photo caption just drops the colon. For kind 130, the number 2 means left; the
  // string "2", a missing value or broken JSON all read as joined. Kind 702 tries the account as
  // creator, then the creator's display name, then falls back to "a post". No kanban source is set
  // in this test, so 905 and 908 name the sender.
  const std::vector<Case> cases = {
      {"text", {"bob", 0, "see you at 5"}, "see you at 5"},
      {"group text", {"chatroom#77", 0, "see you at 5"}, "Bobby: see you at 5"},
      {"group text quoting the account", {"chatroom#77", 0, "agreed", "bob", 0, true}, "Bobby replied: agreed"},
      {"one-to-one text quoting the account", {"bob", 0, "agreed", "bob", 0, true}, "agreed"},
      {"group member without a display name", {"chatroom#77", 0, "hi", "carol"}, "carol: hi"},
      {"text that failed to decrypt", {"bob", 0, QString()}, "New message from Bob Builder"},
      {"text that spells a format", {"bob", 0, "100%@ sure %d"}, "100%@ sure %d"},
      {"photo", {"bob", 2}, "Bob Builder sent a photo"},
      {"photo with caption", {"bob", 2, "the view"}, "Bob Builder sent a photo: the view"},
      {"photo with empty caption", {"bob", 2, ""}, "Bob Builder sent a photo"},
      {"voice", {"bob", 3}, "Bob Builder sent a voice message"},
      {"video", {"bob", 6}, "Bob Builder sent a video"},
      {"GIF", {"bob", 7}, "Bob Builder sent a GIF"},
      {"file", {"bob", 8}, "Bob Builder sent a file"},
      {"sticker", {"bob", 33}, "Bob Builder sent a sticker."},
      {"contact card", {"bob", 34}, "Bob Builder shared a contact"},
      {"call left", {"bob", 130, R"({"conference_call_attendance":2})"}, "Bob Builder left the conference call."},
      {"call joined", {"bob", 130, R"({"conference_call_attendance":1})"}, "Bob Builder joined the conference call."},
      {"call without attendance", {"bob", 130, "{}"}, "Bob Builder joined the conference call."},
      {"call attendance as text",
       {"bob", 130, R"({"conference_call_attendance":"2"})"},
       "Bob Builder joined the conference call."},
      {"call payload unreadable", {"bob", 130, "not json"}, "Bob Builder joined the conference call."},
      {"reminder to oneself", {me, 400, "x", me}, "You have a message to remind yourself"},
      {"reminder from another", {"bob", 400, "x"}, "Bob Builder reminded you of a message"},
      {"unread reminder with text",
       {"bob", 401, "lunch?"},
       "You have sent a reminder message that has not been read: \"lunch?\""},
      {"unread reminder without text", {"bob", 401}, "You have sent a reminder message that has not been read"},
      {"due reminder with text", {"bob", 402, "lunch?"}, "You have a reminder message: \"lunch?\""},
      {"due reminder without text", {"bob", 402}, "You have a reminder message"},
      {"new post", {"bob", 700, "{}"}, "Bob Builder Added a new post"},
      {"forwarded post", {"bob", 701, "{}"}, "Bob Builder forwarded a post."},
      {"comment on the account's post",
       {"bob", 702, QStringLiteral(R"({"creator_name":"%1"})").arg(me)},
       "Bob Builder commented on your post"},
      {"comment on a named creator's post",
       {"bob", 702, R"({"creator_name":"dave","creator_display_name":"Dave"})"},
       "Bob Builder commented on Dave's post."},
      {"comment on someone's post", {"bob", 702, R"({"creator_name":"dave"})"}, "Bob Builder commented on a post."},
      {"comment payload unreadable", {"bob", 702, "{"}, "Bob Builder commented on a post."},
      {"kanban made executor", {"bob", 905, "{}"}, "New message from Bob Builder"},
      {"kanban shared", {"bob", 908, "{}"}, "New message from Bob Builder"},
      {"plain text kind", {"bob", 3000, "server says hi"}, "server says hi"},
      {"call record", {"bob", 1, "x"}, "New message from Bob Builder"},
      {"album notice", {"bob", 710, "x"}, "New message from Bob Builder"},
      {"unknown kind", {"bob", 4242, "x"}, "New message from Bob Builder"},
      {"sender without a contact", {"stranger", 3, QString(), "stranger"}, "stranger sent a voice message"},
      {"the account itself", {"bob", 8, QString(), me}, "Me Myself sent a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(bodyOf(c.message), c.body);
  }
}

// Kanban events take their line from the kanban work, given the kind, the payload and the
// sender's name; until it is there, or when it has no line, the body names the sender.
TEST_F(NotificationManagerTest, KanbanEventsAskTheKanbanWorkForTheirLine) {
  ASSERT_TRUE(prefs().setNotificationPreviewMode(3, accountName));
  const QString payload = QStringLiteral(R"({"kanban_id":5,"card_title":"Roof"})");
  // Must come before the source is installed: it covers the fallback used when there is nobody to
  // ask, and it leaves no entry in asked.
  EXPECT_EQ(bodyOf({"chatroom#77", 900, payload}), "New message from Bobby");

  // Copies of what the callback was given, kept so the arguments can be checked after the calls
  // have returned.
  struct Asked {
    int kind;
    QJsonObject payload;
    QString name;
  };
  std::vector<Asked> asked;
  // The callback writes to asked by reference, so asked has to outlive every bodyOf call below. An
  // empty return, given here for 909, stands for a kind without a line.
  NotificationManager::setKanbanContentSource([&](int kind, const QJsonObject& object, const QString& name) {
    asked.push_back({kind, object, name});
    return kind == 909 ? QString() : QStringLiteral("%1 moved a card").arg(name);
  });
  for (int kind : {900, 901, 902, 903, 904, 906, 907}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(bodyOf({"chatroom#77", kind, payload}), "Bobby moved a card");
  }
  // 909 does reach the source, and its empty answer leads back to the sender's name. 905 gives the
  // same body without the source being asked.
  EXPECT_EQ(bodyOf({"chatroom#77", 909, payload}), "New message from Bobby");
  EXPECT_EQ(bodyOf({"chatroom#77", 905, payload}), "New message from Bobby");
  // An unreadable payload doesn't stop the call: the source gets an empty object and its line is
  // still used.
  EXPECT_EQ(bodyOf({"bob", 901, "not json"}), "Bob Builder moved a card");

  // Seven kinds from the loop, then 909 and the unreadable 901, make nine. ASSERT, because front()
  // and back() below need a filled vector.
  ASSERT_EQ(asked.size(), 9u);  // 905 is not a kanban line
  EXPECT_EQ(asked.front().kind, 900);
  EXPECT_EQ(asked.front().payload.value("card_title").toString(), "Roof");
  EXPECT_EQ(asked.front().name, "Bobby");
  EXPECT_TRUE(asked.back().payload.isEmpty());
}

// A received text of any length gives a body of its start only, cut where a character ends.
TEST_F(NotificationManagerTest, AHugeTextGivesABodyOfItsStart) {
  ASSERT_TRUE(prefs().setNotificationPreviewMode(3, accountName));
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  // An emoji takes two UTF-16 units, and the leading x moves every pair to an odd index. A plain
  // cut at an even length would therefore split one: four units would be x, a whole pair and half
  // of the next.
  const QString huge = QStringLiteral("x") + emoji.repeated(1 << 19);  // 1 MiB of UTF-16 units
  const QString body = bodyOf({"bob", 0, huge});
  // U+2026, the ellipsis, marks a shortened text. It is a single unit, so chopped(1) below leaves
  // just the part taken from the message.
  ASSERT_TRUE(body.endsWith(QChar(0x2026)));
  const QString start = body.chopped(1);
  EXPECT_LE(start.size(), foundation::kPreviewTextLimit);
  // The cut may give up at most three units to end on a whole character, which also rules out a
  // body far shorter than the limit.
  EXPECT_GT(start.size(), foundation::kPreviewTextLimit - 4);
  EXPECT_TRUE(huge.startsWith(start));
  // A high surrogate is the first half of a pair; at the end it would mean the cut went through an
  // emoji.
  EXPECT_FALSE(start.back().isHighSurrogate());
  // A text within the limit stays whole.
  const QString whole = QString(foundation::kPreviewTextLimit, QLatin1Char('w'));
  // Exactly at the limit, so the bound is inclusive: no cut and no ellipsis.
  EXPECT_EQ(bodyOf({"bob", 0, whole}), whole);
}
