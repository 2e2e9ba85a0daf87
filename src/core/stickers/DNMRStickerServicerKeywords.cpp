// The keyword packages: one per language, kept in the sticker folder for every account of the
// machine and refreshed at most once a calendar day. The map is only ever replaced whole, on the
// servicer's queue, so a reader's snapshot is always complete.
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

#include "core/api/calls/StickerCalls.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/PropertyList.h"
#include "core/settings/InAppSettingManager.h"
#include "core/stickers/DNMRStickerServicer.h"
#include "core/stickers/StickerKeys.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"
#include "platform/UserDefaults.h"

namespace {

// "en" always; the Chinese script of the interface besides.
QStringList languagesOfInterface() {
  // English comes first and is there for every interface language, so the list is never empty.
  QStringList languages{QString::fromLatin1(stickers::kKeywordLanguageEnglish)};
  switch (InAppSettingManager::getLocaleLanguage()) {
    case stickers::kInterfaceLanguageTraditionalChinese:
      languages << QString::fromLatin1(stickers::kKeywordLanguageTraditionalChinese);
      break;
    case stickers::kInterfaceLanguageSimplifiedChinese:
      languages << QString::fromLatin1(stickers::kKeywordLanguageSimplifiedChinese);
      break;
    default:
      break;
  }
  return languages;
}

}  // namespace

// Loads only the languages the interface uses now. A language whose package can't be loaded is
// absent from the map instead of being held as null.
QMap<QString, StickerKeywordPackagePtr> DNMRStickerServicer::localKeywordPackages() {
  QMap<QString, StickerKeywordPackagePtr> packages;
  for (const QString& language : languagesOfInterface()) {
    if (const StickerKeywordPackagePtr package = getLocalPackage(language)) packages.insert(language, package);
  }
  return packages;
}

// Returns null when there is no path for the language or its file can't be read;
// localKeywordPackages then skips it, and with no held package the next request goes out with
// version 0.
StickerKeywordPackagePtr DNMRStickerServicer::getLocalPackage(const QString& language) {
  const QString path = DNMRMediaFileManager::getStickerKeywordPackagePath(language);
  if (path.isNull()) return nullptr;
  const std::optional<QJsonObject> dictionary = foundation::plist::readPropertyListFile(path);
  if (!dictionary) return nullptr;
  return StickerKeywordPackage::initWithDictionary(*dictionary);
}

bool DNMRStickerServicer::writeStickerKeywordPackage(const StickerKeywordPackagePtr& package) {
  // A null package gets a null path, and the test below stops at that path before
  // package->toDictionary() is reached. Swapping the two conditions would dereference null.
  const QString path = package ? DNMRMediaFileManager::getStickerKeywordPackagePath(package->language) : QString();
  if (path.isNull() ||
      !foundation::plist::writePropertyListFile(path, package->toDictionary(), foundation::plist::Form::Xml)) {
    DLogError("stickerServicer writeStickerKeywordPackage fail");
    return false;
  }
  return true;
}

// Asks for the packages of the interface's languages unless that was already done today. The
// stored time is shared by all languages, so a language added by a change of interface during the
// day waits for the next refresh.
void DNMRStickerServicer::getKeywordFromServer() {
  platform::UserDefaults& defaults = platform::UserDefaults::standard();
  const QString key = QString::fromLatin1(stickers::kStickerKeywordUpdateTimeKey);
  const double now = platform::NetworkClock::sharedNetworkClock().now();
  // A missing time, or a stored value that isn't a number, skips the day check and the request
  // goes out.
  if (platform::isNumber(defaults.objectForKey(key))) {
    // Calendar days between the whole seconds of the last start and now; a time ahead of now
    // counts as today.
    const double last = std::floor(defaults.doubleForKey(key));
    if (MiscUtil::daysBetweenDate(last, now) < 1) return;
  }
  const QStringList languages = languagesOfInterface();
  for (const QString& language : languages) getKeywordFromServerWithLanguage(language);
  // Stored when the calls leave, whatever they answer: a failure waits for the next day.
  defaults.setDouble(now, key);
  DLogInfo("stickerServicer getKeywordFromServer");
}

// Sends the version of the held package, or 0 when none is held or its version doesn't fit a whole
// number. Version 0 asks for the package itself, as the reply handling below shows.
void DNMRStickerServicer::getKeywordFromServerWithLanguage(const QString& language) {
  const StickerKeywordPackagePtr held = keywordPackages().value(language);
  const qint64 version = held ? platform::checkedInt64(held->version).value_or(0) : 0;
  getKeywordFromAPIWithLanguage(language, version);
}

// Works in up to two rounds. With a held version of 7 the first call sends "7"; if the reply lists
// anything, a second call sends "0" and its reply replaces the package. With version 0 the first
// reply is already the package. An empty language or an absent version sends nothing.
void DNMRStickerServicer::getKeywordFromAPIWithLanguage(const QString& language, std::optional<qint64> version) {
  if (language.isEmpty() || !version) return;
  // The callback holds only a weak pointer, so a pending request doesn't keep the servicer alive,
  // and a reply that comes after its end is dropped.
  const std::weak_ptr<DNMRStickerServicer> weak = weak_from_this();
  const qint64 sent = *version;
  api::StickerCalls::instance().sticker_getKeyWord(
      userName(), token(), user_id(), language, QString::number(sent),
      [weak, language, sent](const api::ReplyData& data, const api::HttpResponse&,
                             const std::optional<platform::Error>& error) {
        const auto self = weak.lock();
        if (!self) return;
        if (error || api::replyStatus(data.json) != 1) {
          // Dropped without retry: the next daily refresh asks again.
          DLogWarn("stickerServicer getKeyword %@ failed (%lld)", language,
                   error ? error->code : api::replyStatus(data.json));
          return;
        }
        const QJsonObject reply = data.object();
        if (sent != 0) {
          // Only a signal: anything listed means the held package is stale.
          const QJsonArray changed =
              foundation::arrayExistForKey(reply, QStringLiteral("package")).value_or(QJsonArray());
          // The repeated call has sent equal to 0 and so can't come back to this branch, which
          // limits the chain to one extra request.
          if (!changed.isEmpty() && !self->terminated_.load()) self->getKeywordFromAPIWithLanguage(language, 0);
          return;
        }
        // The map is read, changed and set again in onGetKeywordPackagesSuccess, so that work
        // moves to the queue. Termination is checked there, since the servicer may be stopped
        // while the work waits.
        self->onQueue([reply, language](DNMRStickerServicer& servicer) {
          if (!servicer.terminated_.load()) servicer.onGetKeywordPackagesSuccess(reply, language);
        });
      });
}

// Builds a new package from the reply and puts it in place of the held one for this language;
// keywords of the old package aren't carried over.
void DNMRStickerServicer::onGetKeywordPackagesSuccess(const QJsonObject& reply, const QString& language) {
  auto package = std::make_shared<StickerKeywordPackage>();
  package->language = language;
  // The package takes the highest version among its keywords: 3, 9 and 5 give 9, which the next
  // daily request sends. If no keyword has a usable version it stays 0, and the next request asks
  // for the whole package again.
  qint64 version = 0;
  for (const QJsonValue& entry :
       foundation::arrayExistForKey(reply, QStringLiteral("package")).value_or(QJsonArray())) {
    if (!entry.isObject()) continue;
    const StickerKeywordPtr keyword = StickerKeyword::initWithDict(entry.toObject());
    // A keyword whose version can't be read as a whole number doesn't count for the maximum but is
    // still added to the package.
    if (const std::optional<qint64> own = platform::checkedInt64(keyword->version); own && *own > version) {
      version = *own;
    }
    package->stickerKeywords.append(keyword);
  }
  package->version = QJsonValue(version);
  // The change is made on a copy, so the packages of other languages stay and a map that a reader
  // already took isn't altered.
  QMap<QString, StickerKeywordPackagePtr> packages = keywordPackages();
  packages.insert(language, package);
  setKeywordPackages(packages);
  // The new package is in use even when this write fails; the failure is logged there and the file
  // keeps what it had.
  writeStickerKeywordPackage(package);
}

// Both ids must match. Results come in the key order of the map's languages, then in the order of
// each package, and a word found in two packages appears twice.
QStringList DNMRStickerServicer::findKeywordsByProductId(qint64 productId, const QString& stickerId) const {
  QStringList found;
  for (const StickerKeywordPackagePtr& package : keywordPackages()) {
    if (!package) continue;
    for (const StickerKeywordPtr& keyword : package->stickerKeywords) {
      if (keyword && keyword->productId == productId && keyword->stickerId == stickerId &&
          !keyword->keyword.isEmpty()) {
        found << keyword->keyword;
      }
    }
  }
  return found;
}

void DNMRStickerServicer::setKeywordPackages(const QMap<QString, StickerKeywordPackagePtr>& packages) {
  // The lock covers the assignment alone; the new map is complete before it is taken.
  const std::lock_guard lock(listMutex_);
  keywordPackages_ = packages;
}
