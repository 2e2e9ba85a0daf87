#pragma once
// The sticker state of one account: the shop's sets, the sets the user added to the picker (in
// the user's order), the account's own sets, the sticker and GIF histories, the custom stickers
// and the keyword packages. Every list lives in a property-list file of the sticker folder,
// keyed by account, and each change is announced.
//
// Threads: every list is assigned on the servicer's own serial queue (stickers::kServicerQueueLabel),
// which also does all file work and handles the service's replies; a reply is merged into the
// lists as they are when it runs, so a user's change made before it is kept. The change
// operations the views call on the GUI thread only post work to that queue. Getters answer a
// snapshot of the whole list from any thread.
//
// A failing shop refresh is retried one request at a time with a growing delay, and never after
// terminateSchedule (logout, account switch).
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/engine/DNMRIMServicerProtocol.h"
#include "core/stickers/GiphyHistorySet.h"
#include "core/stickers/StickerKeywordPackage.h"
#include "core/stickers/StickerSet.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

class QJsonArray;
class QJsonObject;

class DNMRStickerServicer : public DNMRIMServicerProtocol,
                            public engine::ServicerPreProcessing,
                            public std::enable_shared_from_this<DNMRStickerServicer> {
 public:
  using Ptr = std::shared_ptr<DNMRStickerServicer>;
  using SetsCompletion = std::function<void(const StickerSetList&)>;

  static constexpr qint32 kStateStopped = 0;
  static constexpr qint32 kStateReady = 1;

  // Registers the servicer kind with DNMRIMSystem. Idempotent.
  static void install();
  // The signed-in account's servicer (DNMRIMSystem stickerServicer), or null.
  static Ptr current();

  DNMRStickerServicer();
  ~DNMRStickerServicer() override;

  // --- Life cycle ---
  // Reads every list from its file and prunes broken sets and expired entries; state 1. Blocks
  // the caller until done (the registry calls it off the GUI thread).
  void preProcess() override;
  // Starts the daily shop refresh (for the signed-in account) on the servicer's queue.
  void launchSchedule() override;
  // State 0, observers removed, pending retries dropped, replies still in flight ignored.
  void terminateSchedule() override;
  // Removes the account's entries from the shop, own, downloaded and both history files and the
  // account from "defaultStickerSetsFilled". Lists in memory stay.
  void resetForCurrentUser();
  qint32 state() const { return state_.load(); }
  bool isGetingStickershopProductInfo() const { return isGetingStickershopProductInfo_.load(); }
  qint32 retryCount() const { return retryCount_.load(); }

  // --- Lookups (any thread; linear search over a snapshot) ---
  // Shop list first, then the own list.
  StickerSetPtr findStickerSetByID(qint64 stickerSetID) const;
  // Own list first, then the shop list.
  StickerSetPtr getStickerSetByStickerSetID(qint64 stickerSetID) const;
  // Among the set's `stickers` (not main or tab); null when absent.
  StickerPtr getStickerByStickerSetID(qint64 stickerSetID, const QString& stickerID) const;
  static qsizetype getIndexInStickerSetsArray(const StickerSetList& list, qint64 stickerSetID);
  qsizetype getIndexInDownloadedStickersSets(qint64 stickerSetID) const;
  // Shop ids in order, then own ids.
  QList<qint64> getAllStickerSetID() const;
  bool haveNewSticker() const;

  StickerSetList stickerSets() const;
  StickerSetList ownStickerSets() const;
  StickerSetList downloadedStickers() const;
  QList<StickerPtr> selfCustomStickerSets() const;
  StickerSetPtr history() const;
  GiphyHistorySetPtr giphyHistory() const;
  QMap<QString, StickerKeywordPackagePtr> keywordPackages() const;

  static QString notificationKeyStickerSetsUpdate();
  static QString notificationKeyHistoryUpdate();
  static QString notificationKeyGiphyHistoryUpdate();
  static QString notificationKeyStickerSetDownloadUpdate();

  // Where the last fetch of a set's pictures stands: `done` of `total` missing pictures fetched
  // (equal once whole; 0 of 0 when none was missing); `failed` once every picture has answered and
  // at least one did not arrive. None when no fetch of the set started since launch (or the set
  // was removed since).
  struct SetDownloadState {
    int done = 0;
    int total = 0;
    bool failed = false;
  };
  std::optional<SetDownloadState> downloadStateOf(qint64 stickerSetID) const;

  // --- Changes (called by the views on the GUI thread; the work runs on the servicer's queue) ---
  // Adds the set to the front of the downloaded list, records it with the service and fetches
  // its pictures into the sticker folder. An unknown id changes nothing. The fetch's progress and
  // failure are posted as notificationKeyStickerSetDownloadUpdate (downloadStateOf).
  void downloadSticker(qint64 stickerSetID);
  // Fetches again the missing pictures of a downloaded set (after a failed fetch); the list's
  // order stays. A set not in the downloaded list changes nothing.
  void retryStickerSetFiles(qint64 stickerSetID);
  void deleteSticker(qint64 stickerSetID);
  // Moves the downloaded set at `from` to `to` (an index in the list before the move).
  void moveStickerSetFrom(qsizetype from, qsizetype to);
  // Clears the set's new mark (the flag is not consulted), in memory only.
  void setStickerSetByID(qint64 stickerSetID, bool isNew);
  void removeAllStickerSetsReddot();
  void checkAndUpdateHistoryWithSticker(const StickerPtr& sticker);
  void checkAndUpdateGiphyHistoryWithGiphyInfo(const GiphyInfoPtr& giphyInfo);
  // Fetches the sets' current details; the completion runs once on the servicer's queue on success.
  void getStickeInfoWithProductIDArray(const QList<qint64>& productIDs, SetsCompletion completionLoadList);

  // --- Shop sync (on the servicer's queue) ---
  void getStickershopProductInfo();
  void getStickershopProductInfoWithVerion(const QJsonValue& largestVersion);
  void onGetStickershopProductInfoSuccessWithStatus(int status, const QJsonObject& data);
  void onGetStickershopProductInfoFailWithStatus(int status, const QJsonObject& data);
  void updateStickerSets(const QJsonArray& products, const QJsonArray& order, const QJsonArray& defaultStickerIDArray);
  void deleteErrorStickersSet();
  void deleteErrorOwnStickersSet();
  void deleteExpiredStickerInHistory();
  void deleteExpiredDownloadedSticker();
  void clearStickerFilledRecord();
  void recordDownloadStickerSetToServer(qint64 stickerSetID);
  // Fetches the set's missing pictures (kind's own picture and the still one) into the sticker
  // folder, each through a temporary file renamed when whole, counting them in downloadStateOf.
  void downloadStickerSetFiles(const StickerSetPtr& set);
  // One picture of the set's fetch `generation` answered (queue only); a stale generation (a fetch
  // started again since) is not counted.
  void onSetPictureAnswered(qint64 stickerSetID, quint64 generation, bool arrived);
  // The delay before the retry that follows `failures` (>= 1) failed refreshes in a row.
  int retryDelayMsFor(int failures) const;

  // --- Files (on the servicer's queue) ---
  StickerSetList localStickerSets() const;
  StickerSetList localOwnStickerSets() const;
  StickerSetList localDownloadedStickers() const;
  StickerSetPtr localHistory() const;
  GiphyHistorySetPtr localGiphyHistory() const;
  bool writeStickerSets(const StickerSetList& sets) const;
  bool writeOwnStickerSets(const StickerSetList& sets) const;
  bool writeDownloadedStickers(const StickerSetList& sets) const;
  bool writeHistory(const StickerSetPtr& history) const;
  bool writeGiphyHistory(const GiphyHistorySetPtr& history) const;
  bool clearStickerSets() const;
  bool clearOwnStickerSets() const;
  bool clearDownloadedStickers() const;
  bool clearHistory() const;
  bool clearGiphyHistory() const;

  // --- For the area's own operations ---
  // Runs the task on the servicer's queue while the servicer exists.
  void onQueue(std::function<void(DNMRStickerServicer&)> task);
  // Blocks until the servicer's queue has run everything posted before (tests, preProcess).
  void drainQueue() const;
  const platform::DispatchQueue::Ptr& queue() const { return queue_; }
  // Reads the account's entry of a per-account list file (empty when missing or unreadable), and
  // sets or removes it (a null entry removes), writing the whole file through a temporary file.
  QJsonObject readAccountEntry(const QString& path) const;
  bool writeAccountEntry(const QString& path, const QJsonObject* entry) const;
  // Keeps an observer token to be removed at terminateSchedule.
  void addObserverToken(quint64 token);
  // The back-off of failed shop refreshes: the first delay, doubled per failure up to the cap.
  void setRetryDelays(int firstMs, int capMs);

  // --- Keyword packages and custom stickers: declared and defined in their own files ---

  // Keyword packages (DNMRStickerServicerKeywords.cpp). The packages are shared by every account
  // of the machine; the map is replaced whole on the servicer's queue, and keywordPackages()
  // answers a snapshot.
  // "en" and, by the interface language, "zht" or "zhs", each only when its file reads.
  static QMap<QString, StickerKeywordPackagePtr> localKeywordPackages();
  // Null when the file is missing or unreadable.
  static StickerKeywordPackagePtr getLocalPackage(const QString& language);
  // Writes the package to its language's file; logs a failure.
  static bool writeStickerKeywordPackage(const StickerKeywordPackagePtr& package);
  // The daily refresh: at most once a calendar day ("sticker_keyword_update_time"), shared by
  // every account.
  void getKeywordFromServer();
  // Asks from the version of the held package (0 when none).
  void getKeywordFromServerWithLanguage(const QString& language);
  // One keyword call; nothing is sent without a language or a version. A reply to a version other
  // than 0 only tells whether to ask again with 0; the reply to 0 is the whole package.
  void getKeywordFromAPIWithLanguage(const QString& language, std::optional<qint64> version);
  // Replaces the language's package with the reply's and writes its file; queue only.
  void onGetKeywordPackagesSuccess(const QJsonObject& reply, const QString& language);
  // Keyword texts of the sticker over every held package (duplicates kept).
  QStringList findKeywordsByProductId(qint64 productId, const QString& stickerId) const;

  // Custom stickers (DNMRStickerServicerCustom.cpp).
  using CustomStickersCompletion = std::function<void(const QList<StickerPtr>&)>;
  // A null text on success, else the text to show.
  using SaveCompletion = std::function<void(const QString& message)>;
  // The account's entry of "SelfCustomSticker.plist"; empty when missing.
  QList<StickerPtr> localSelfCustomStickers() const;
  bool writeSelfCustomStickerSets(const QList<StickerPtr>& stickerList) const;
  // One list call. The completion (on a background queue) gets the list only from a reply that
  // carries it with status 1; for an error or any other reply it is not called.
  void getCustomStickersWithCompletion(CustomStickersCompletion completion);
  // Fetches the list and assigns it on the servicer's queue, also when empty.
  void loadSelfCustomStickersFromServer();
  // Copies the sticker into the account's custom stickers, then reloads the list. The completion
  // runs on a background queue, not at all once the servicer is gone.
  void saveCustomStickersWithStickerId(const QString& stickerId, SaveCompletion completion);
  // The remote-control handler: reloads when the notification names this servicer's account.
  void onCustomStickerUpdate(const platform::Notification& notification);
  // Subscribes onCustomStickerUpdate to the remote control (removed with the other observers).
  void observeCustomStickerUpdates();

 private:
  // Keyword and custom-sticker assignments; queue only. The custom list is written, then held and
  // announced; a list whose write failed is not taken.
  void setKeywordPackages(const QMap<QString, StickerKeywordPackagePtr>& packages);
  void setSelfCustomStickerSets(const QList<StickerPtr>& stickerList);
  // The plain-id stickers of a list reply; none for a reply that does not carry the list.
  static std::optional<QList<StickerPtr>> customStickersOfReply(const QJsonObject& reply);

 private:
  // Assigning writes the list's file and posts its notification; queue only.
  void setStickerSets(const StickerSetList& sets);
  void setOwnStickerSets(const StickerSetList& sets);
  void setDownloadedStickers(const StickerSetList& sets);
  void setHistory(const StickerSetPtr& history);
  void setGiphyHistory(const GiphyHistorySetPtr& history);
  void shopRefreshIfDue();
  void scheduleRetry();
  StickerSetList readSetList(const QString& path) const;
  bool writeSetList(const QString& path, const StickerSetList& sets) const;
  void post(const QString& notification) const;
  void stopObserving();

  platform::DispatchQueue::Ptr queue_;
  std::atomic<qint32> state_{kStateStopped};
  std::atomic<bool> terminated_{false};
  std::atomic<bool> isGetingStickershopProductInfo_{false};
  std::atomic<qint32> retryCount_{0};
  // Counts retries scheduled, so a stale one (after a success or a stop) does nothing.
  std::atomic<quint64> retryGeneration_{0};
  std::atomic<int> retryFirstMs_{2000};
  std::atomic<int> retryCapMs_{10 * 60 * 1000};

  mutable std::mutex listMutex_;
  bool shopListHeld_ = false;
  StickerSetList stickerSets_;
  StickerSetList ownStickerSets_;
  StickerSetList downloadedStickers_;
  QList<StickerPtr> selfCustomStickerSets_;
  StickerSetPtr history_;
  GiphyHistorySetPtr giphyHistory_;
  QMap<QString, StickerKeywordPackagePtr> keywordPackages_;

  std::mutex observerMutex_;
  QList<quint64> observers_;

  // Fetches of sets' pictures under way or failed, by set id (assigned on the queue).
  struct SetDownload {
    quint64 generation = 0;
    int done = 0;
    int failed = 0;
    int total = 0;
  };
  mutable std::mutex downloadMutex_;
  QHash<qint64, SetDownload> setDownloads_;
  quint64 nextDownloadGeneration_ = 0;
  void postDownloadUpdate(qint64 stickerSetID) const;
};
