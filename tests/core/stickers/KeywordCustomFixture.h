/*
 * Gives each test a servicer for alice and makes further ones through servicerFor(), all kept in
 * made_ until TearDown() has stopped and drained them. The sticker folder and the user defaults
 * outlive a servicer, so SetUp() clears them before it makes the first one.
 */
#pragma once
// The keyword and custom-sticker tests: a sticker servicer for alice against the service
// emulator, with an empty sticker folder and no keyword refresh time stored.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <atomic>

#include "EngineTestSupport.h"
#include "NotificationCount.h"
#include "core/stickers/DNMRStickerServicer.h"
#include "core/stickers/StickerKeys.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace keywordcustomtest {

inline const QString kAlice = QStringLiteral("alice");
inline const QString kBob = QStringLiteral("bob");
inline const QString kKeywordPath = QStringLiteral("/stickershop/package/keyword");
inline const QString kCustomPath = QStringLiteral("/stickershop/v3/custom");

using Counted = testsupport::NotificationCount;

class KeywordCustomTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal failure in the base class returns only from its own SetUp(), so it has to be checked
    // before going on.
    if (HasFatalFailure()) return;
    QDir(DNMRMediaFileManager::getStickerRootPath()).removeRecursively();
    platform::UserDefaults::standard().removeObjectForKey(QString::fromLatin1(stickers::kStickerKeywordUpdateTimeKey));
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("AppleLanguages"));
    servicer = servicerFor(kAlice);
  }
  void TearDown() override {
    // Each servicer is stopped first, so that it schedules nothing new, and then drained, so that
    // no queued work is left when the base class tears down.
    for (const auto& s : made_) {
      s->terminateSchedule();
      s->drainQueue();
    }
    made_.clear();
    servicer.reset();
    // A language set by setInterfaceLanguage() would otherwise carry over into tests that do not
    // use this fixture.
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("AppleLanguages"));
    EngineTest::TearDown();
  }

  DNMRStickerServicer::Ptr servicerFor(const QString& account) {
    auto made = std::make_shared<DNMRStickerServicer>();
    made->setUserName(account);
    made->setToken(tokenOf(account));
    made->setUser_id(AccountPreferenceManager::instance().getAccountID(account));
    // Shared ownership keeps a servicer alive until TearDown() even if the test uses it only as a
    // temporary, as in servicerFor(kBob)->localSelfCustomStickers().
    made_.push_back(made);
    return made;
  }

  static void setInterfaceLanguage(const QString& code) {
    platform::UserDefaults::standard().setObject(QVariantList{code}, QStringLiteral("AppleLanguages"));
  }

  DNMRStickerServicer::Ptr servicer;

 private:
  std::vector<DNMRStickerServicer::Ptr> made_;
};

}  // namespace keywordcustomtest
