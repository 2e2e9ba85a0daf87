// Deleting safe-box items through the window's model: without a key only here; with a key the
// emulator's batch delete first, and nothing goes when it cannot be reached.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "core/crypto/HashKey.h"
#include "core/foundation/MiscUtil.h"
#include "core/safebox/SafeBoxViewModel.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace {

QString keepPath(const QString& name) {
  return DNMRMediaFileManager::getKeepFilePathByFileName(name, QStringLiteral("alice"));
}

void touch(const QString& name) {
  QFile file(keepPath(name));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("bytes");
}

class SafeBoxViewModelDeleteTest : public enginetest::EngineTest {
 protected:
  // A stored item of the kind with the media info, its named files written when `files`.
  SafeBoxMessagePtr stored(int kind, const QJsonObject& info, const QString& keepKey, bool files = true) {
    auto item = std::make_shared<SafeBoxMessage>();
    item->messageType = kind;
    item->text = MiscUtil::dictionaryToString(info);
    item->sender = QStringLiteral("alice");
    item->global_id = 0;
    item->keep_key = keepKey;
    EXPECT_TRUE(item->create());
    if (files) {
      for (const char* key : {"image_path", "thumb_path", "file_path", "video_path"}) {
        if (info.contains(key)) touch(info.value(key).toString());
      }
    }
    return item;
  }
  // Runs a deletion and answers the flags it reported, once settled.
  std::vector<bool> runDelete(const QList<SafeBoxMessagePtr>& items, const std::shared_ptr<HashKey>& key) {
    auto flags = std::make_shared<std::vector<bool>>();
    model.deleteSafeBoxWithItems(items, key, [flags](bool deleted) { flags->push_back(deleted); });
    EXPECT_TRUE(testsupport::spinUntil([&] { return !flags->empty(); }, 30000));
    EXPECT_TRUE(testsupport::drain());
    return *flags;
  }
  static std::shared_ptr<HashKey> someKey() { return HashKey::createRandomAESHashKey(); }

  SafeBoxViewModel model;
};

TEST_F(SafeBoxViewModelDeleteTest, WithoutKeyFilesAndRowsGo) {
  EXPECT_EQ(runDelete({}, nullptr), std::vector<bool>{true});

  const auto text = stored(SafeBoxMessage::kKindText, {{"msg", "hi"}}, QString());
  const auto image =
      stored(SafeBoxMessage::kKindImage, {{"image_path", "pic.jpg"}, {"thumb_path", "pic_thumb.jpg"}}, QString());
  const auto file = stored(SafeBoxMessage::kKindFile, {{"file_path", "doc.pdf"}, {"file_name", "doc.pdf"}}, QString());
  // An image whose main file is missing: its row goes, its thumbnail stays.
  const auto orphan =
      stored(SafeBoxMessage::kKindImage, {{"image_path", "gone.jpg"}, {"thumb_path", "gone_thumb.jpg"}}, QString());
  QFile::remove(keepPath("gone.jpg"));
  // A text that is no JSON, and a main file that is no bare name: rows only.
  auto broken = stored(SafeBoxMessage::kKindVideo, {}, QString(), false);
  broken->text = "not json";
  ASSERT_TRUE(broken->updateText());
  const auto escape = stored(SafeBoxMessage::kKindFile, {{"file_path", "../outside.pdf"}}, QString(), false);
  const QString outside = keepPath("x").section('/', 0, -3) + "/outside.pdf";
  touch("probe.pdf");
  ASSERT_TRUE(QFile::copy(keepPath("probe.pdf"), outside));

  // A text item among the rest touches no file.
  EXPECT_EQ(runDelete({text, image, file, orphan, broken, escape}, nullptr), std::vector<bool>{true});
  EXPECT_TRUE(SafeBoxMessage::listAll().isEmpty());
  for (const char* name : {"pic.jpg", "pic_thumb.jpg", "doc.pdf"}) EXPECT_FALSE(QFile::exists(keepPath(name))) << name;
  EXPECT_TRUE(QFile::exists(keepPath("gone_thumb.jpg")));
  EXPECT_TRUE(QFile::exists(outside));
  EXPECT_TRUE(QFile::exists(keepPath("probe.pdf")));
  QFile::remove(outside);
}

TEST_F(SafeBoxViewModelDeleteTest, WithKeyTheServerIsAskedFirst) {
  const QString jwt = emulator->control("issueJwt", {{"name", "alice"}}).toString();
  ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken(jwt, "alice"));
  const auto kept = stored(SafeBoxMessage::kKindFile, {{"file_path", "a.pdf"}}, QStringLiteral("keep-7"));
  const auto local = stored(SafeBoxMessage::kKindText, {{"msg", "not uploaded yet"}}, QString());

  EXPECT_EQ(runDelete({kept, local}, someKey()), std::vector<bool>{true});
  const QJsonObject seen = emulator->lastRequest("/api/v5/keep/delete/batch");
  EXPECT_EQ(seen.value("json").toObject().value("keys").toArray(), (QJsonArray{"keep-7", ""}));
  EXPECT_TRUE(SafeBoxMessage::listAll().isEmpty());
  EXPECT_FALSE(QFile::exists(keepPath("a.pdf")));
}

TEST_F(SafeBoxViewModelDeleteTest, WithKeyAFailedCallDeletesNothing) {
  const QString jwt = emulator->control("issueJwt", {{"name", "alice"}}).toString();
  ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken(jwt, "alice"));
  const auto kept = stored(SafeBoxMessage::kKindFile, {{"file_path", "b.pdf"}}, QStringLiteral("keep-8"));

  // An HTTP error status: the body is not looked at.
  emulator->respond({{"method", "POST"},
                     {"path", "/api/v5/keep/delete/batch"},
                     {"status", 500},
                     {"json", QJsonObject{{"status", 1}}}});
  EXPECT_EQ(runDelete({kept}, someKey()), std::vector<bool>{false});
  // The service cannot be reached: every try is dropped.
  emulator->respond({{"method", "POST"}, {"path", "/api/v5/keep/delete/batch"}, {"drop", true}, {"times", -1}});
  EXPECT_EQ(runDelete({kept}, someKey()), std::vector<bool>{false});
  EXPECT_EQ(SafeBoxMessage::listAll().size(), 1);
  EXPECT_TRUE(QFile::exists(keepPath("b.pdf")));
}

}  // namespace
