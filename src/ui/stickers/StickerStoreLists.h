#pragma once
// The sticker store's list rules, apart from its views: the All list made from the shop and the
// account's own sets, and which language's texts a row and the detail panel show.
#include <QString>
#include <optional>

#include "core/stickers/DNMRStickerServicer.h"
#include "core/stickers/StickerSet.h"

namespace stickerstore {

// The shop sets, with each own set not already in the shop placed before the first shop set (in
// the shop's order) whose version is below the own set's buying time, else at the end.
StickerSetList allList(const StickerSetList& shop, const StickerSetList& own);

// The language key of the rows ("cht", "chs", else "eng") and of the detail panel (adds "vi"),
// from InAppSettingManager::getLocaleLanguage().
QString rowLanguageKey(int localeLanguage);
QString detailLanguageKey(int localeLanguage);
// The field of that language's texts, or the empty text.
QString localeText(const StickerSet& set, const QString& languageKey, const QString& field);
// "<count> <Times>", with "10" for a set the shop gave no count.
QString countText(const QJsonValue& downloadCount);

// What the rows and the detail show of the fetch of a set's pictures: its progress ("3/8") while
// under way, else its failure; nothing before a fetch or once it is whole.
enum class SetFetch { None, Fetching, Failed };
struct SetFetchShown {
  SetFetch fetch = SetFetch::None;
  QString progress;
};
SetFetchShown fetchShown(const std::optional<DNMRStickerServicer::SetDownloadState>& state);

}  // namespace stickerstore
