// A decrypted payload read ahead of its unit: the shown text is made ahead only where the unit
// would make it from the message and its parse mode alone, and then it is the unit's own text.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/MiscUtil.h"
#include "core/receiving/ReceiveDecryptMemo.h"
#include "core/receiving/ReceiveTextAhead.h"

namespace {

QString json(const QJsonObject& object) {
  return MiscUtil::dictionaryToString(object);
}

struct Case {
  const char* name;
  QString plain;
  bool shownAhead;
};

TEST(TextAhead, ShownTextIsMadeAheadOnlyFromTheMessageAndItsParseMode) {
  const QJsonObject place{{"longitude", 121.5}, {"latitude", 25.0}};
  const QJsonObject buttons{{"type", "button"}, {"actions", QJsonArray{}}};
  const std::vector<Case> cases = {
      {"a plain text", json({{"msg", "hello"}}), true},
      {"HTML", json({{"msg", "<b>hi</b>"}, {"parse_mode", "HTML"}}), true},
      {"an empty parse mode", json({{"msg", "hi"}, {"parse_mode", ""}}), true},
      {"a custom style with its size",
       json({{"msg", "hi"}, {"parse_mode", "CUSTOM_STYLE"}, {"CUSTOM_STYLE_FONTSIZE", 18}}), true},
      {"an unknown parse mode", json({{"msg", "hi"}, {"parse_mode", "MARKDOWN"}}), true},
      {"a quote that is no object", json({{"msg", "hi"}, {"quote", "text"}}), true},
      {"other keys the text drops", json({{"msg", "hi"}, {"extra", 1}}), true},
      // Logged in the unit, not ahead.
      {"a custom style without its size", json({{"msg", "hi"}, {"parse_mode", "CUSTOM_STYLE"}}), false},
      // Read from the database or the contacts at store time.
      {"a quote", json({{"msg", "hi"}, {"quote", QJsonObject{{"global_id", 5}}}}), false},
      {"buttons", json({{"msg", "hi"}, {"reply_markup", buttons}}), false},
      {"a forwarder", json({{"msg", "hi"}, {"forward_from", "someone"}}), false},
      {"a location", json({{"msg", "hi"}, {"location_info", place}}), false},
      // The unit deletes these or keeps them off the text path.
      {"no message", json({{"other", 1}}), false},
      {"a null message", QStringLiteral(R"({"msg":null})"), false},
      {"an array", QStringLiteral("[1, 2]"), false},
      {"no JSON", QStringLiteral("not json"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto opened = receiving::openText(c.plain);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->plain, c.plain);
    const QJsonDocument document = QJsonDocument::fromJson(c.plain.toUtf8());
    EXPECT_EQ(opened->isObject, document.isObject());
    if (opened->isObject) {
      EXPECT_EQ(opened->info, document.object());
    }
    EXPECT_EQ(opened->shownAhead, c.shownAhead);
    if (!opened->shownAhead) continue;
    // The text the unit makes from the same payload when nothing was made ahead.
    const QJsonObject expected =
        receiving::textWithParseMode(foundation::objectExistForKey(document.object(), "msg"), document.object());
    EXPECT_EQ(opened->stored, expected);
    EXPECT_EQ(opened->shownText, MiscUtil::dictionaryToString(expected));
  }
  EXPECT_FALSE(receiving::openText(QString()));
}

TEST(TextAhead, TheMemoHandsOutWhatWasReadAheadOnlyForItsKey) {
  receiving::DecryptMemo memo;
  const QString plain = json({{"msg", "hello"}});
  memo.put("cipher", "content", "key", receiving::openText(plain));
  memo.put("other", "content", "key", std::shared_ptr<const receiving::OpenedText>());
  EXPECT_EQ(memo.size(), 1) << "a null payload was kept";
  EXPECT_FALSE(memo.peekOpened("cipher", "content", "another key"));
  EXPECT_FALSE(memo.peekOpened("cipher", "another content key", "key"));
  const auto opened = memo.peekOpened("cipher", "content", "key");
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->shownAhead);
  // A plain payload put as text is read the same way.
  memo.put("text", "content", "key", plain);
  const auto fromText = memo.peekOpened("text", "content", "key");
  ASSERT_TRUE(fromText);
  EXPECT_EQ(fromText->shownText, opened->shownText);
  EXPECT_EQ(memo.size(), 2);
  EXPECT_EQ(memo.take("cipher", "content", "key"), plain);
  EXPECT_FALSE(memo.peekOpened("cipher", "content", "key")) << "an entry is handed out once";
  EXPECT_FALSE(memo.take("cipher", "content", "key"));
  EXPECT_FALSE(memo.holds("cipher", "content"));
  EXPECT_EQ(memo.size(), 1) << "a handed out entry still counted";
  // Opened again under the same cipher text, it is there once more.
  memo.put("cipher", "content", "key", plain);
  EXPECT_EQ(memo.size(), 2);
  EXPECT_TRUE(memo.holds("cipher", "content"));
  // The previous page's entries stay for its unit; the one before that goes.
  memo.startPage();
  EXPECT_EQ(memo.size(), 0);
  EXPECT_EQ(memo.take("text", "content", "key"), plain);
  memo.startPage();
  EXPECT_FALSE(memo.holds("cipher", "content"));
}

}  // namespace
