// The sticker servicer's property-list files: one dictionary per file keyed by account name,
// read whole and written whole through a temporary file. Runs on the servicer's queue.
#include <QFileInfo>
#include <QJsonArray>

#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/PropertyList.h"
#include "core/stickers/DNMRStickerServicer.h"
#include "core/stickers/StickerKeys.h"
#include "core/transfer/DNMRMediaFileManager.h"

using foundation::arrayExistForKey;
using foundation::dictionaryExistForKey;

namespace {
// The key inside an account's entry that holds its list of sets. productsEntry writes it and
// readSetList looks it up, so a different value would make lists already on disk read as empty.
const QString kProducts = QStringLiteral("products");

// Null sets are left out, the others keep their order. An empty list still gives an entry with an
// empty "products" array, so the account keeps its key in the file, whereas the clear methods
// remove that key.
QJsonObject productsEntry(const StickerSetList& sets) {
  QJsonArray list;
  for (const StickerSetPtr& set : sets) {
    if (set) list.append(set->toDictionary());
  }
  return QJsonObject{{kProducts, list}};
}
}  // namespace

// An empty path, a file that can't be read and an account without an entry all come back as the
// same empty object. A caller that must tell them apart has to look at the file itself, as
// localDownloadedStickers does.
QJsonObject DNMRStickerServicer::readAccountEntry(const QString& path) const {
  if (path.isEmpty()) return {};
  const QJsonObject file = foundation::plist::readPropertyListFile(path).value_or(QJsonObject());
  return dictionaryExistForKey(file, userName()).value_or(QJsonObject());
}

// Reads the whole file, changes the one key of the current account and writes everything back, so
// the entries read for other accounts go back with it. Two overlapping calls on one path could
// each start from the same old content and the later write would undo the earlier, hence the need
// to run them one after another.
bool DNMRStickerServicer::writeAccountEntry(const QString& path, const QJsonObject* entry) const {
  // Without a user name the entry would land under an empty key that belongs to no account.
  if (path.isEmpty() || userName().isEmpty()) return false;
  QJsonObject file = foundation::plist::readPropertyListFile(path).value_or(QJsonObject());
  // A null entry removes the account's key; an entry that is present but empty is stored as it is.
  if (entry) {
    file.insert(userName(), *entry);
  } else {
    file.remove(userName());
  }
  return foundation::plist::writePropertyListFile(path, file, foundation::plist::Form::Xml);
}

// Keeps the order of the file and skips list items that aren't objects. A missing "products" array
// gives an empty list.
StickerSetList DNMRStickerServicer::readSetList(const QString& path) const {
  StickerSetList sets;
  for (const QJsonValue& entry : arrayExistForKey(readAccountEntry(path), kProducts).value_or(QJsonArray())) {
    if (entry.isObject()) sets << StickerSet::initWithDictionary(entry.toObject());
  }
  return sets;
}

// Withdrawn sets and sets without texts are filtered from the result only; the file keeps them
// until the next writeStickerSets.
StickerSetList DNMRStickerServicer::localStickerSets() const {
  StickerSetList sets = readSetList(DNMRMediaFileManager::getStickershopProductInfoPath());
  sets.removeIf(
      [](const StickerSetPtr& s) { return !s->hasLocalizedTexts() || s->status == stickers::kWithdrawnStatus; });
  return sets;
}

// Returned as stored, without the text filter that the shop and downloaded lists get.
StickerSetList DNMRStickerServicer::localOwnStickerSets() const {
  return readSetList(DNMRMediaFileManager::getOwnStickerPath());
}

StickerSetList DNMRStickerServicer::localDownloadedStickers() const {
  const QString path = DNMRMediaFileManager::getDownlaodedStickerPath();
  // readAccountEntry would turn an unreadable file into an empty entry without a word. This extra
  // read separates a file that exists but can't be parsed, which is logged, from one that isn't
  // there yet, which is normal.
  if (QFileInfo::exists(path) && !foundation::plist::readPropertyListFile(path)) {
    DLogWarn("stickerServicer readDownloadedStickers fail");
    return {};
  }
  StickerSetList sets = readSetList(path);
  // Only the texts are checked here, so a set with the withdrawn status stays in this list, unlike
  // in localStickerSets.
  sets.removeIf([](const StickerSetPtr& s) { return !s->hasLocalizedTexts(); });
  return sets;
}

// With no entry for the account the caller gets a new empty set rather than null.
StickerSetPtr DNMRStickerServicer::localHistory() const {
  const QJsonObject entry = readAccountEntry(DNMRMediaFileManager::getStickerHistoryPath());
  return entry.isEmpty() ? std::make_shared<StickerSet>() : StickerSet::initWithDictionary(entry);
}

GiphyHistorySetPtr DNMRStickerServicer::localGiphyHistory() const {
  const QJsonObject entry = readAccountEntry(DNMRMediaFileManager::getGiphyInfoHistoryPath());
  return entry.isEmpty() ? std::make_shared<GiphyHistorySet>() : GiphyHistorySet::initWithDictionary(entry);
}

// Passes a non-null entry even for an empty list, so writing no sets stores an empty array and
// doesn't clear the account. The given list replaces the stored one; nothing is merged.
bool DNMRStickerServicer::writeSetList(const QString& path, const StickerSetList& sets) const {
  const QJsonObject entry = productsEntry(sets);
  return writeAccountEntry(path, &entry);
}

bool DNMRStickerServicer::writeStickerSets(const StickerSetList& sets) const {
  const bool ok = writeSetList(DNMRMediaFileManager::getStickershopProductInfoPath(), sets);
  if (!ok) DLogWarn("stickerServicer writeStickerSets fail");
  return ok;
}

bool DNMRStickerServicer::writeOwnStickerSets(const StickerSetList& sets) const {
  const QString path = DNMRMediaFileManager::getOwnStickerPath();
  const bool ok = writeSetList(path, sets);
  if (!ok) DLogWarn("stickerServicer writeOwnSticker fail %@", path);
  return ok;
}

bool DNMRStickerServicer::writeDownloadedStickers(const StickerSetList& sets) const {
  const bool ok = writeSetList(DNMRMediaFileManager::getDownlaodedStickerPath(), sets);
  if (ok) {
    DLogInfo("stickerServicer writeDownloadedStickers success");
  } else {
    DLogWarn("stickerServicer writeDownloadedStickers fail");
  }
  return ok;
}

// A null history is stored as the dictionary of a default StickerSet, so the account's entry
// remains; clearHistory is the way to remove it.
bool DNMRStickerServicer::writeHistory(const StickerSetPtr& history) const {
  const QJsonObject entry = history ? history->toDictionary() : StickerSet().toDictionary();
  const bool ok = writeAccountEntry(DNMRMediaFileManager::getStickerHistoryPath(), &entry);
  if (!ok) DLogWarn("stickerServicer writeStickerHistory fail");
  return ok;
}

bool DNMRStickerServicer::writeGiphyHistory(const GiphyHistorySetPtr& history) const {
  const QJsonObject entry = history ? history->toDictionary() : GiphyHistorySet().toDictionary();
  const bool ok = writeAccountEntry(DNMRMediaFileManager::getGiphyInfoHistoryPath(), &entry);
  if (!ok) DLogWarn("writeGiphyHistory fail");
  return ok;
}

// The null entry makes writeAccountEntry drop the account's key. Removing a key that isn't there
// is no error, so the result tells only whether the file was written.
bool DNMRStickerServicer::clearStickerSets() const {
  const bool ok = writeAccountEntry(DNMRMediaFileManager::getStickershopProductInfoPath(), nullptr);
  if (!ok) DLogWarn("clear StickershopProductInfo fail");
  return ok;
}

bool DNMRStickerServicer::clearOwnStickerSets() const {
  const QString path = DNMRMediaFileManager::getOwnStickerPath();
  const bool ok = writeAccountEntry(path, nullptr);
  if (!ok) DLogWarn("clear OwnSticker fail %@", path);
  return ok;
}

bool DNMRStickerServicer::clearDownloadedStickers() const {
  const bool ok = writeAccountEntry(DNMRMediaFileManager::getDownlaodedStickerPath(), nullptr);
  if (ok) {
    DLogInfo("clearDownloadedStickers success");
  } else {
    DLogWarn("clearDownloadedStickers fail");
  }
  return ok;
}

bool DNMRStickerServicer::clearHistory() const {
  const bool ok = writeAccountEntry(DNMRMediaFileManager::getStickerHistoryPath(), nullptr);
  if (!ok) DLogWarn("clearHistory fail");
  return ok;
}

bool DNMRStickerServicer::clearGiphyHistory() const {
  const bool ok = writeAccountEntry(DNMRMediaFileManager::getGiphyInfoHistoryPath(), nullptr);
  if (!ok) DLogWarn("clearGiphyHistory fail");
  return ok;
}

// The results of the clears are ignored, so one file that fails doesn't keep the others from being
// cleared. Only stored data is touched here, not the lists in memory.
void DNMRStickerServicer::resetForCurrentUser() {
  onQueue([](DNMRStickerServicer& self) {
    self.clearStickerSets();
    self.clearOwnStickerSets();
    self.clearDownloadedStickers();
    self.clearHistory();
    self.clearGiphyHistory();
    // Taking the account off this record lets updateStickerSets give it the default sets once more
    // when its downloaded list is empty.
    self.clearStickerFilledRecord();
  });
}
