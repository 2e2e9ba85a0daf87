#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/TestSupport.h"
#include "core/crypto/Digest.h"
#include "core/crypto/HashKey.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/RollingFileSink.h"
#include "platform/Deployment.h"

namespace {

QString allLogText(const QString& folder) {
  QString text;
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
    QFile file(folder + QLatin1Char('/') + name);
    if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
  }
  return text;
}

class HashKeyLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(
        testsupport::sourcePath(QStringLiteral("tests/core/crypto/fixtures/hashkey-deployment.json"))));
    folder_ = testsupport::freshDir(QStringLiteral("hashkey-logs"));
    manager_ = DNMRLogManager::create(folder_);
    ASSERT_TRUE(manager_);
  }
  void TearDown() override {
    manager_.reset();
    platform::Deployment::overrideConfigurationFile(QString());
  }
  QString writtenLog() {
    EXPECT_TRUE(manager_->fileLogger()->waitUntilWritten(std::chrono::seconds(10)));
    return allLogText(folder_);
  }

  QString folder_;
  std::shared_ptr<DNMRLogManager> manager_;
};

// Each failing call writes its one line, the first failed check in order, or none.
TEST_F(HashKeyLogTest, ChecksLogTheirTextsInOrder) {
  const QString key = HashKey::createRandomAESKeyString();
  const QString contentKey = crypto::sha1(QStringLiteral("a message"));
  const QString plain = QStringLiteral("{\"text\":\"hi\"}");
  const QString cipher = HashKey::encodeStr(plain, key, contentKey, 2);
  const QString nilLine = QStringLiteral("%1 var is nil or null");
  const QString enc = QStringLiteral("encodeStr:key:withHashContentKey:withHashType:");
  const QString dec = QStringLiteral("decodeStr:andHashContentKey:andKey:withHashType:");
  const QString free = QStringLiteral("decodeStr:andHashContentKey:andKey:");
  struct Case {
    std::function<QString()> call;
    QString line;  // empty: no line
  };
  const std::vector<Case> cases = {
      {[&] { return HashKey::encodeStr(plain, key, contentKey, 0); }, nilLine.arg(enc)},
      {[&] { return HashKey::encodeStr(QString(), key, contentKey, 6); }, nilLine.arg(enc)},
      {[&] { return HashKey::encodeStr(plain, key.left(63), contentKey.left(39), 6); },
       QStringLiteral("hash_contentKey length error")},
      {[&] { return HashKey::encodeStr(plain, key, contentKey + QStringLiteral("0"), 6); },
       QStringLiteral("hash_contentKey length error")},
      {[&] { return HashKey::encodeStr(plain, key.left(63), contentKey, 6); }, QStringLiteral("aes key length error")},
      {[&] { return HashKey::encodeStr(plain, key, contentKey, 7); }, QString()},
      {[&] { return HashKey::encodeStr(plain, key, contentKey, 9); }, QString()},
      {[&] { return HashKey::decodeStr(cipher, contentKey, key, 0); }, nilLine.arg(dec)},
      {[&] { return HashKey::decodeStr(cipher, QString(), key, 2); }, nilLine.arg(dec)},
      {[&] { return HashKey::decodeStr(cipher, contentKey.left(39), key, 2); },
       QStringLiteral("hash_contentKey length error")},
      {[&] { return HashKey::decodeStr(cipher, contentKey, key, 8); }, QString()},
      {[&] { return HashKey::decodeStr(cipher, contentKey, QString()); }, nilLine.arg(free)},
      {[&] { return HashKey::decodeStr(cipher, contentKey, key + QStringLiteral("0")); },
       QStringLiteral("aes key length error")},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    DLogInfo("case marker %ld", static_cast<long>(i));
    EXPECT_TRUE(cases[i].call().isNull()) << i;
  }
  DLogInfo("case marker end");

  const QStringList lines = writtenLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const QString marker = QStringLiteral("case marker %1").arg(i);
    qsizetype at = -1;
    for (qsizetype n = 0; n < lines.size(); ++n)
      if (lines[n].endsWith(marker)) at = n;
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 1, lines.size());
    const QString next = lines[at + 1];
    if (cases[i].line.isEmpty()) {
      EXPECT_TRUE(next.contains(QStringLiteral("case marker"))) << next.toStdString();
    } else {
      EXPECT_TRUE(next.contains(QStringLiteral("[error]"))) << next.toStdString();
      EXPECT_TRUE(next.endsWith(cases[i].line)) << next.toStdString();
      ASSERT_LT(at + 2, lines.size());
      EXPECT_TRUE(lines[at + 2].contains(QStringLiteral("case marker"))) << lines[at + 2].toStdString();
    }
  }
}

TEST_F(HashKeyLogTest, NoKeyOrPlainTextReachesTheLog) {
  const QString key = HashKey::createRandomAESKeyString();
  const QString contentKey = crypto::sha1(QStringLiteral("another message"));
  const QString plain = QStringLiteral("secret payload 7f3a91");
  const auto derived = HashKey::findMsgEncodeKeyAndIVFromHashKey(contentKey, key);
  ASSERT_EQ(derived.size(), 2);

  DLogDebug("debug lines are written");
  for (int code : {0, 2, 5, 6, 7, 8, 9, 10}) {
    const QString cipher = HashKey::encodeStr(plain, key, contentKey, code);
    HashKey::decodeStr(cipher.isNull() ? QStringLiteral("AAAA") : cipher, contentKey, key, code);
    HashKey::decodeStr(cipher.isNull() ? QStringLiteral("AAAA") : cipher, contentKey, key);
  }
  HashKey::encodeStr(plain, key.left(63), contentKey, 6);
  HashKey::encodeStr(plain, key, contentKey.left(39), 6);
  HashKey::decodeStr(plain, contentKey, key.left(10));
  HashKey::decodeStr(QStringLiteral("not a cipher"), contentKey, key, 6);
  const QString safebox = HashKey::safeboxHashContentKey();
  const QString pq = HashKey::pqHashContentKey();
  const QString tableKey = HashKey::getGroupAESByAccountName(QStringLiteral("someone"));
  HashKey::encodeStr(plain, tableKey, pq, 10);
  HashKey::md5(plain);
  HashKey::testEncode();

  const QString log = writtenLog();
  ASSERT_TRUE(log.contains(QStringLiteral("debug lines are written")));
  ASSERT_TRUE(log.contains(QStringLiteral("aes key length error")));
  const QStringList secrets = {key,
                               key.left(16),
                               key.right(16),
                               contentKey,
                               contentKey.left(10),
                               plain,
                               QStringLiteral("7f3a91"),
                               derived.value(QStringLiteral("msgEncodeKey")),
                               derived.value(QStringLiteral("iv")),
                               safebox,
                               pq,
                               tableKey,
                               platform::Deployment::stringForKey(QStringLiteral("safeboxContentKeyText")),
                               platform::Deployment::stringForKey(QStringLiteral("pqContentKeyText")),
                               HashKey::getKeyArray().value(0)};
  for (const QString& secret : secrets) {
    ASSERT_FALSE(secret.isEmpty());
    EXPECT_FALSE(log.contains(secret, Qt::CaseInsensitive)) << secret.toStdString();
  }
}

}  // namespace
