#pragma once
// The sticker suggestions of a typed text: the stickers whose keyword, in any keyword package the
// signed-in account's sticker servicer holds, equals the whole text (case ignored, nothing
// trimmed). The owner (a chat view's strip, the picker's search) passes its whole text on every
// change; the answer, a list or none (nothing found, empty text, suggestions switched off in the
// "D_SUGGEST_STICKER_PREVIEW" setting), reaches the owner's callback on the GUI thread.
//
// A changed text is searched once the typing rests for kDebounceMs, on the global queue, never on
// the GUI thread; the same text again starts nothing. Only the answer of the latest text reaches
// the owner: an answer arriving after a newer text (or an empty one) was given is dropped.
// GUI thread only, but for searchText.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "core/stickers/DNMRStickerServicer.h"

class StickerSuggestModel : public QObject {
  Q_OBJECT

 public:
  using Result = std::optional<QList<StickerPtr>>;
  using SuggestResult = std::function<void(const Result& stickers)>;
  // How long the typing must rest before its text is searched.
  static constexpr int kDebounceMs = 150;

  // Where every search finds its servicer, on the search's thread (the signed-in account's
  // unless a test says otherwise).
  static void setServicerLookup(std::function<DNMRStickerServicer::Ptr()> lookup);

  explicit StickerSuggestModel(QObject* parent = nullptr);
  ~StickerSuggestModel() override;

  void setSuggestResult(SuggestResult callback) { suggestResult_ = std::move(callback); }
  // The owner's whole text (null or empty: none is delivered and the remembered text forgotten).
  void updateText(const QString& text);
  // The lower-cased text of the last search started.
  const std::optional<QString>& tempSearchText() const { return tempSearchText_; }
  // Searches started so far (repeated texts start none), and whether one waits for the typing to rest.
  quint64 searchesStarted() const { return searchesStarted_; }
  bool searchPending() const { return debounce_.isActive(); }

  // The matching itself over the servicer's packages, in their order, each sticker once; none
  // when nothing matches or there is no servicer. Any thread.
  static Result searchText(const QString& lowered, const DNMRStickerServicer::Ptr& servicer);

 private:
  static std::function<DNMRStickerServicer::Ptr()>& servicerLookup();
  void startSearch();
  // Hands the answer of `generation` to the owner on the GUI thread, while the model lives and
  // that is still the latest text. Any thread.
  static void notifyNewResult(const QPointer<StickerSuggestModel>& weak, const Result& stickers, quint64 generation);
  void deliverNone();

  SuggestResult suggestResult_;
  std::optional<QString> tempSearchText_;
  QTimer debounce_;
  quint64 searchesStarted_ = 0;
  // Counts the texts given; shared with the searches so a stale one can skip its work.
  std::shared_ptr<std::atomic<quint64>> generation_;
};
