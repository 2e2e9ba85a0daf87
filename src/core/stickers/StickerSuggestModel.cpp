/*
 * Turns typed text into sticker suggestions: a single-shot timer delays the search, a task on the
 * global queue matches the keywords, and the answer returns through the main queue. One shared
 * counter ties these steps together. It goes up with each changed text and each empty delivery,
 * and a search carries the value it started with. Both the task and the delivery compare that
 * value with the counter before they go on.
 */
#include "core/stickers/StickerSuggestModel.h"

#include <algorithm>

#include "core/settings/InAppSettingManager.h"
#include "platform/DispatchQueue.h"

std::function<DNMRStickerServicer::Ptr()>& StickerSuggestModel::servicerLookup() {
  static std::function<DNMRStickerServicer::Ptr()> lookup;
  return lookup;
}

// Searches read this slot on their own threads without a lock, so the lookup has to be set while
// no search can be running.
void StickerSuggestModel::setServicerLookup(std::function<DNMRStickerServicer::Ptr()> lookup) {
  servicerLookup() = std::move(lookup);
}

StickerSuggestModel::StickerSuggestModel(QObject* parent)
    : QObject(parent), generation_(std::make_shared<std::atomic<quint64>>(0)) {
  debounce_.setSingleShot(true);
  debounce_.setInterval(kDebounceMs);
  connect(&debounce_, &QTimer::timeout, this, &StickerSuggestModel::startSearch);
}

StickerSuggestModel::~StickerSuggestModel() = default;

void StickerSuggestModel::updateText(const QString& text) {
  if (!InAppSettingManager::getSuggestSticker()) {
    deliverNone();
    return;
  }
  if (text.isEmpty()) {
    tempSearchText_.reset();
    deliverNone();
    return;
  }
  const QString lowered = text.toLower();
  // Caret moves and selections leave the text as it was: the search under way still answers it.
  if (tempSearchText_ == lowered) return;
  tempSearchText_ = lowered;
  // Raised now rather than when the timer fires, so an answer to the older text is already stale
  // during the rest period.
  generation_->fetch_add(1);
  // Starting a running timer restarts it: changes at 0, 100 and 200 ms give one search, at about
  // 350 ms.
  debounce_.start();
}

void StickerSuggestModel::deliverNone() {
  // Whatever is still being searched belongs to an older text.
  debounce_.stop();
  // fetch_add returns the old value, so 1 is added to name the new generation: a counter of 4
  // becomes 5 and 5 is passed on, which the check before delivery accepts.
  notifyNewResult(this, std::nullopt, generation_->fetch_add(1) + 1);
}

void StickerSuggestModel::startSearch() {
  if (!tempSearchText_) return;
  ++searchesStarted_;
  const QString text = *tempSearchText_;
  const quint64 generation = generation_->load();
  std::weak_ptr<std::atomic<quint64>> latest = generation_;
  // The task itself judges staleness by the counter. This pointer is only passed along and is
  // tested on the main queue.
  QPointer<StickerSuggestModel> weak(this);
  platform::DispatchQueue::global()->async([text, generation, latest, weak] {
    // A model gone, or a newer text given since, needs no answer to this one.
    const std::shared_ptr<std::atomic<quint64>> current = latest.lock();
    if (!current || current->load() != generation) return;
    const std::function<DNMRStickerServicer::Ptr()>& lookup = servicerLookup();
    const DNMRStickerServicer::Ptr servicer = lookup ? lookup() : DNMRStickerServicer::current();
    const Result found = searchText(text, servicer);
    notifyNewResult(weak, found, generation);
  });
}

void StickerSuggestModel::notifyNewResult(const QPointer<StickerSuggestModel>& weak, const Result& stickers,
                                          quint64 generation) {
  platform::DispatchQueue::main()->async([weak, stickers, generation] {
    // Checked again here because the text can change between the end of the search and this
    // delivery.
    if (!weak || weak->generation_->load() != generation || !weak->suggestResult_) return;
    weak->suggestResult_(stickers);
  });
}

StickerSuggestModel::Result StickerSuggestModel::searchText(const QString& lowered,
                                                            const DNMRStickerServicer::Ptr& servicer) {
  if (lowered.isNull() || !servicer) return std::nullopt;
  QList<StickerPtr> found;
  const QMap<QString, StickerKeywordPackagePtr> packages = servicer->keywordPackages();
  for (const StickerKeywordPackagePtr& package : packages) {
    if (!package) continue;
    for (const StickerKeywordPtr& keyword : std::as_const(package->stickerKeywords)) {
      // The whole keyword, as typed: no trimming, no prefix or part of it.
      if (!keyword || keyword->keyword.toLower() != lowered) continue;
      const StickerPtr sticker = servicer->getStickerByStickerSetID(keyword->productId, keyword->stickerId);
      if (!sticker) continue;
      const bool listed = std::any_of(found.cbegin(), found.cend(),
                                      [&](const StickerPtr& other) { return Sticker::isEqual(other, sticker); });
      if (!listed) found.append(sticker);
    }
  }
  // An answer that holds a list therefore has at least one sticker in it; callers need no separate
  // test for an empty list.
  if (found.isEmpty()) return std::nullopt;
  return found;
}
