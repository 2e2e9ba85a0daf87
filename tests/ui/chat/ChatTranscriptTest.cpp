// The multi-copy transcript: a message's own lines (empty ones and inner spacing included) come
// out as they were written, and only the day and message lines are joined by a line break.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <ctime>

#include "core/database/records/Chat.h"
#include "ui/chat/ChatTranscript.h"

namespace {

// The transcript prints clock times, so the zone is fixed to UTC for each test; in another zone
// 9:05 UTC would come out as a different hour.
class ChatTranscriptTest : public ::testing::Test {
 protected:
  // The C library keeps the zone it has read, so tzset must follow the change of TZ for it to
  // count.
  void SetUp() override {
    previousTz_ = qgetenv("TZ");
    qputenv("TZ", "UTC");
    tzset();
  }
  void TearDown() override {
    qputenv("TZ", previousTz_);
    tzset();
  }
  static std::shared_ptr<MessageProtocol> message(qint64 id, const QString& sender, int hour, const QString& text) {
    auto chat = std::make_shared<Chat>();
    chat->setID(id);
    chat->messageType = 0;
    chat->sender = sender;
    chat->server_time = QDateTime(QDate(2026, 3, 7), QTime(hour, 5), QTimeZone::utc()).toSecsSinceEpoch();
    // Both clocks are equal, so the expected text doesn't depend on which one is read.
    chat->time = chat->server_time;
    // As JSON the text's line breaks are stored escaped, so they must be decoded on the way to the
    // transcript.
    chat->setText(
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("msg"), text}}).toJson(QJsonDocument::Compact)));
    return chat;
  }
  // Stands in for the name lookup; only "ann" has a name.
  static QString name(const QString& sender) {
    return sender == QStringLiteral("ann") ? QStringLiteral("Ann") : QString();
  }

 private:
  QByteArray previousTz_;
};

TEST_F(ChatTranscriptTest, AMessagesOwnLinesAreKeptAsWritten) {
  struct Case {
    const char* name;
    QString text;
  };
  const Case cases[] = {
      {"an empty line between two", QStringLiteral("first\n\nthird")},
      {"several empty lines", QStringLiteral("a\n\n\n\nb")},
      {"ends with an empty line", QStringLiteral("last\n\n")},
      {"starts with an empty line", QStringLiteral("\nbelow")},
      {"inner and leading spaces", QStringLiteral("  two  spaces\n\tand a tab")},
      {"windows line ends", QStringLiteral("one\r\n\r\ntwo")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The text is appended untouched to the expected prefix, so any trimming shows: "last\n\n"
    // must keep both of its breaks.
    EXPECT_EQ(chattranscript::copiedText({message(1, QStringLiteral("ann"), 9, c.text)}, name),
              QStringLiteral("2026-03-07\n09:05 Ann ") + c.text);
  }
}

TEST_F(ChatTranscriptTest, MultiLineMessagesAreJoinedByOneLineBreak) {
  const auto morning = message(1, QStringLiteral("ann"), 9, QStringLiteral("line one\n\nline three"));
  // A text that is just one break: with the joining break after it, two stand between "12:05 Ann "
  // and "18:05".
  const auto noon = message(2, QStringLiteral("ann"), 12, QStringLiteral("\n"));
  const auto evening = message(3, QStringLiteral("ann"), 18, QStringLiteral("bye"));
  // Handed over out of order, the messages come out from morning to evening under a single day
  // line.
  EXPECT_EQ(chattranscript::copiedText({evening, morning, noon}, name),
            QStringLiteral("2026-03-07\n09:05 Ann line one\n\nline three\n12:05 Ann \n\n18:05 Ann bye"));
}

}  // namespace
