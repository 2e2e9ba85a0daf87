// The sticker suggestions against a small keyword fixture: the whole-text match over every held
// package, the setting, empty and repeated texts, and an answer of an older text never replacing
// the newer one's.
#include <QJsonArray>
#include <future>

#include "KeywordCustomFixture.h"
#include "core/settings/InAppSettingManager.h"
#include "core/stickers/StickerSuggestModel.h"

using namespace keywordcustomtest;

namespace {

// A shop set carries its texts; an own set has none.
QJsonObject set(qint64 id, const QStringList& stickerIds, bool shop = true) {
  QJsonArray stickers;
  for (const QString& sticker : stickerIds) stickers.append(QJsonObject{{"name", sticker}, {"stickerId", sticker}});
  stickers.append(QJsonObject{{"name", "tab"}, {"stickerId", QStringLiteral("tab%1").arg(id)}});
  stickers.append(QJsonObject{{"name", "main"}, {"stickerId", QStringLiteral("main%1").arg(id)}});
  QJsonObject made{{"productId", static_cast<double>(id)}, {"version", 1}, {"status", 1}, {"stickers", stickers}};
  if (shop) made.insert("local", QJsonObject{{"eng", QJsonObject{{"title", "Set"}, {"description", "Set"}}}});
  return made;
}

StickerKeywordPackagePtr package(const QString& language, const QList<std::tuple<qint64, QString, QString>>& words) {
  auto made = std::make_shared<StickerKeywordPackage>();
  made->language = language;
  for (const auto& [productId, stickerId, word] : words) {
    auto keyword = std::make_shared<StickerKeyword>();
    keyword->productId = productId;
    keyword->stickerId = stickerId;
    keyword->name = word;
    keyword->keyword = word;
    made->stickerKeywords.append(keyword);
  }
  return made;
}

QStringList idsOf(const StickerSuggestModel::Result& result) {
  QStringList ids;
  if (!result) return {QStringLiteral("none")};
  for (const StickerPtr& sticker : *result)
    ids << QStringLiteral("%1/%2").arg(sticker->stickerSetID()).arg(sticker->stickerID());
  return ids;
}

class StickerSuggestModelTest : public KeywordCustomTest {
 protected:
  void SetUp() override {
    KeywordCustomTest::SetUp();
    if (HasFatalFailure()) return;
    platform::UserDefaults::standard().removeObjectForKey(
        QString::fromLatin1(InAppSettingManager::kSuggestStickerPreview));
    // The interface in Simplified Chinese: the "zhs" package is held beside "en".
    setInterfaceLanguage(QStringLiteral("zh-Hans"));
    // Set 1 downloaded, set 2 only in the shop, set 3 the account's own (its sticker "a1" too).
    const StickerSetList shop{StickerSet::initWithDictionary(set(1, {"a1", "a2", "a3", "a4", "a5"})),
                              StickerSet::initWithDictionary(set(2, {"b1", "b2"}))};
    const StickerSetList own{StickerSet::initWithDictionary(set(3, {"c1"}, false))};
    servicer->onQueue([shop, own](DNMRStickerServicer& s) {
      s.writeStickerSets(shop);
      s.writeOwnStickerSets(own);
      s.writeDownloadedStickers({shop.first()});
    });
    servicer->drainQueue();
    using W = std::tuple<qint64, QString, QString>;
    ASSERT_TRUE(DNMRStickerServicer::writeStickerKeywordPackage(
        package("en", {W{1, "a1", "OK"}, W{2, "b1", "ok"}, W{1, "a2", "ok "}, W{1, "a3", "okay"}, W{9, "zz", "ok"},
                       W{1, "main1", "ok"}, W{3, "c1", "ok"}, W{1, "a5", "\U0001F600"}})));
    ASSERT_TRUE(DNMRStickerServicer::writeStickerKeywordPackage(
        package("zhs", {W{2, "b1", "ok"}, W{1, "a4", "哈哈"}, W{1, "a1", "Ok"}})));
    servicer->preProcess();
    servicer->drainQueue();
    ASSERT_EQ(servicer->keywordPackages().size(), 2);
    StickerSuggestModel::setServicerLookup([this] { return lookup(); });
    model = std::make_unique<StickerSuggestModel>();
    model->setSuggestResult([this](const StickerSuggestModel::Result& result) { delivered.push_back(result); });
  }
  void TearDown() override {
    model.reset();
    testsupport::drain();
    StickerSuggestModel::setServicerLookup({});
    platform::UserDefaults::standard().removeObjectForKey(
        QString::fromLatin1(InAppSettingManager::kSuggestStickerPreview));
    KeywordCustomTest::TearDown();
  }

  // The servicer each search takes (none: no account is running).
  virtual DNMRStickerServicer::Ptr lookup() { return withServicer ? servicer : nullptr; }

  // Types the text and waits for the one answer it brings.
  StickerSuggestModel::Result answerTo(const QString& text) {
    const size_t before = delivered.size();
    model->updateText(text);
    EXPECT_TRUE(testsupport::spinUntil([&] { return delivered.size() > before; })) << text.toStdString();
    EXPECT_TRUE(testsupport::drain());
    EXPECT_EQ(delivered.size(), before + 1) << text.toStdString();
    return delivered.empty() ? StickerSuggestModel::Result() : delivered.back();
  }

  std::unique_ptr<StickerSuggestModel> model;
  std::vector<StickerSuggestModel::Result> delivered;
  bool withServicer = true;
};

TEST_F(StickerSuggestModelTest, TheWholeTextMatchesKeywordsOfEveryPackageEachStickerOnce) {
  // In package order ("en", then "zhs"); an own set wins over none, the shop's set not downloaded
  // still suggests, unknown and main stickers are skipped, a sticker named twice comes once.
  const QList<std::pair<QString, QStringList>> cases{
      {"OK", {"1/a1", "2/b1", "3/c1"}},
      {"ok", {"1/a1", "2/b1", "3/c1"}},
      {"oK", {"1/a1", "2/b1", "3/c1"}},
      {"ok ", {"1/a2"}},
      {" ok", {"none"}},
      {"okay", {"1/a3"}},
      {"o", {"none"}},
      {"哈哈", {"1/a4"}},
      {"哈", {"none"}},
      {"\U0001F600", {"1/a5"}},
      {"ok\n", {"none"}},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(idsOf(answerTo(text)), expected) << text.toStdString();
    answerTo(QString());
  }
}

TEST_F(StickerSuggestModelTest, SwitchedOffEmptyAndRepeatedTextsStartNoSearch) {
  EXPECT_EQ(idsOf(answerTo("ok")), (QStringList{"1/a1", "2/b1", "3/c1"}));
  EXPECT_EQ(model->searchesStarted(), 1u);
  // The same text, also in other case: nothing is searched or delivered.
  for (const char* same : {"ok", "OK"}) model->updateText(QString::fromUtf8(same));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(model->searchPending());
  EXPECT_EQ(delivered.size(), 1u);
  EXPECT_EQ(model->searchesStarted(), 1u);

  // Cleared: none at once, and the text is forgotten, so typing it again searches again.
  EXPECT_EQ(idsOf(answerTo(QString())), QStringList{"none"});
  EXPECT_FALSE(model->tempSearchText());
  EXPECT_EQ(idsOf(answerTo("")), QStringList{"none"});
  EXPECT_EQ(idsOf(answerTo("ok")), (QStringList{"1/a1", "2/b1", "3/c1"}));
  EXPECT_EQ(model->searchesStarted(), 2u);

  // Switched off: every text answers none without a search, and the last text stays remembered.
  InAppSettingManager::setSuggestSticker(false);
  for (const char* text : {"okay", "ok", ""}) EXPECT_EQ(idsOf(answerTo(QString::fromUtf8(text))), QStringList{"none"});
  EXPECT_EQ(model->searchesStarted(), 2u);
  EXPECT_EQ(model->tempSearchText(), QStringLiteral("ok"));
  InAppSettingManager::setSuggestSticker(true);
  EXPECT_EQ(idsOf(answerTo("okay")), QStringList{"1/a3"});
}

TEST_F(StickerSuggestModelTest, WithoutAServicerOrPackagesNothingIsFound) {
  withServicer = false;
  EXPECT_EQ(idsOf(answerTo("ok")), QStringList{"none"});
  withServicer = true;
  servicer->onQueue([](DNMRStickerServicer& s) {
    s.onGetKeywordPackagesSuccess(QJsonObject{{"package", QJsonArray{}}}, "en");
  });
  servicer->drainQueue();
  EXPECT_EQ(idsOf(answerTo("okay")), QStringList{"none"});
  EXPECT_EQ(idsOf(answerTo("哈哈")), QStringList{"1/a4"}) << "the other package still answers";
}

// A search held up on its way stays behind a newer text: its late answer is dropped.
class StaleSuggestTest : public StickerSuggestModelTest {
 protected:
  DNMRStickerServicer::Ptr lookup() override {
    if (lookups.fetch_add(1) == 0) gate.get_future().wait();
    return servicer;
  }
  std::promise<void> gate;
  std::atomic<int> lookups{0};
};

TEST_F(StaleSuggestTest, AnAnswerOfAnOlderTextNeverReplacesTheNewerOne) {
  model->updateText("ok");
  ASSERT_TRUE(testsupport::spinUntil([&] { return lookups.load() == 1; }));
  // The first search waits; the user types on.
  model->updateText("okay");
  ASSERT_TRUE(testsupport::spinUntil([&] { return delivered.size() == 1; }));
  EXPECT_EQ(idsOf(delivered.back()), QStringList{"1/a3"});
  gate.set_value();
  ASSERT_TRUE(testsupport::drain());
  ASSERT_EQ(delivered.size(), 1u) << "the answer to \"ok\" came after the one to \"okay\"";

  // The same for a cleared input: the strip stays hidden.
  lookups = 0;
  gate = std::promise<void>();
  model->updateText("ok");
  ASSERT_TRUE(testsupport::spinUntil([&] { return lookups.load() == 1; }));
  model->updateText("");
  ASSERT_TRUE(testsupport::spinUntil([&] { return delivered.size() == 2; }));
  gate.set_value();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(delivered.size(), 2u);
  EXPECT_EQ(idsOf(delivered.back()), QStringList{"none"});
}

TEST_F(StickerSuggestModelTest, TypingFastSearchesOnlyTheTextItRestsOn) {
  for (const char* typed : {"o", "ok", "oka"}) model->updateText(QString::fromUtf8(typed));
  EXPECT_EQ(idsOf(answerTo("okay")), QStringList{"1/a3"});
  EXPECT_EQ(model->searchesStarted(), 1u);
}

}  // namespace
