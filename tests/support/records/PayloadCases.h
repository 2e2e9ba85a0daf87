#pragma once
// Tables of cases the message record families answer alike, and the checks that run them over a
// family: the one-line text by kind, "read by the peer" by kind and status, and the read-to-delete
// countdown text.
#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <optional>

#include "core/foundation/BundleEx.h"
#include "platform/NetworkClock.h"

namespace payloadcases {

inline QString tr(const char* key) {
  return foundation::localized(QString::fromLatin1(key));
}

inline double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}

struct OneLineCase {
  const char* name;
  int kind;
  QString payload;
  std::optional<int> status;
  QString expected;
};

// The one-line texts every family answers alike.
inline QList<OneLineCase> sharedOneLineCases() {
  return {
      {"text", 0, "{\"msg\":\"hi there\"}", 2, "hi there"},
      {"text without msg", 0, "{\"other\":1}", 2, ""},
      {"pin", 30, "{\"msg\":\"pinned\"}", 2, "pinned"},
      {"kind 300", 300, "raw", 2, "raw"},
      {"unsupported", 507, "raw507", 2, "raw507"},
      {"image", 2, "{}", 2, tr("Photo")},
      {"voice without duration", 3, "{}", 2, tr("voice_message")},
      {"video", 6, "{}", 2, tr("video_message")},
      {"gif", 7, "{}", 2, tr("GIF")},
      {"file with name", 8, "{\"file_name\":\"report.pdf\"}", 2, "report.pdf"},
      {"file without name", 8, "{}", 2, tr("file_message")},
      {"sticker", 33, "{}", 2, tr("Sticker")},
      {"contact card", 34, "{}", 2, tr("contact")},
      {"kanban 907", 907, "{}", 2, ""},
      {"album", 9, "{}", 2, ""},
      {"decryption failed", 402, "{\"msg\":\"x\"}", 2, tr("msg_message_decode_fail")},
  };
}

// `make(kind, payload, status)` makes an unsaved record of the family.
template <typename Make>
void expectOneLineTexts(const Make& make, const QList<OneLineCase>& cases) {
  for (const OneLineCase& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(make(test.kind, test.payload, test.status)->getMessageString(), test.expected);
  }
}

struct ReadCase {
  int kind;
  int status;
  bool read;
};

// Read as the case says when `own` sent it; never read when someone else did.
template <typename Make>
void expectReadByStatus(const Make& make, const QString& own, const QList<ReadCase>& cases) {
  for (const ReadCase& test : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << test.kind << " status " << test.status);
    auto chat = make(test.kind, QStringLiteral("{}"), test.status);
    chat->sender = own;
    EXPECT_EQ(chat->isReadedMsg(), test.read);
    chat->sender = QStringLiteral("someone-else");
    EXPECT_FALSE(chat->isReadedMsg());
  }
}

struct CountdownCase {
  const char* name;
  std::optional<double> burnIn;  // seconds from now; nil = countdown not started
  qint64 period;
  QString expected;
};

template <typename Make>
void expectCountdowns(const Make& make, const QList<CountdownCase>& cases) {
  for (const CountdownCase& test : cases) {
    SCOPED_TRACE(test.name);
    auto chat = make(0, QStringLiteral("{}"), 2);
    chat->readToDeleteTime = test.period;
    if (test.burnIn) chat->burnTime = networkNow() + *test.burnIn;
    EXPECT_EQ(chat->getReadToDeleteCountString(), test.expected);
  }
}

}  // namespace payloadcases
