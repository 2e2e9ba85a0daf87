#pragma once
// The main window's feature windows: Me, the kanban overview, moments, the sticker store, the safe
// box with its password prompt, one kanban window per room, one card window per card, and the
// photo gallery of a chat. This class makes them (class, title, size), keeps them, decides which
// request reuses which window and what closing releases; what each shows comes from the content
// hooks of MainViewController::FeatureWindows. A window whose hook is unset shows a text naming
// the missing feature. None is modal. GUI thread only; photo messages and the safe-box key are
// read off it.
//
// Where the code lives:
//   MainFeatureWindows.cpp         single windows, the gallery, closing
//   MainFeatureWindowsKanban.cpp   kanban and card windows and their tables
//   MainFeatureWindowsSafebox.cpp  the safe-box servicer's callbacks and the password prompt
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "ui/main/MainViewController.h"

class CustomTittleWindowController;
class ResizableCustomTittleWindowController;

class MainFeatureWindows : public QObject {
  Q_OBJECT

 public:
  // Sizes in points.
  static constexpr QSize kMeSize{502, 700};
  static constexpr QSize kBoardMeSize{502, 700};
  static constexpr QSize kMomentSize{502, 700};
  static constexpr QSize kSafeboxSize{502, 700};
  static constexpr QSize kStickerStoreSize{502, 700};
  static constexpr QSize kPasswordMinSize{500, 662};
  static constexpr QSize kKanbanSize{900, 705};
  static constexpr QSize kKanbanMinSize{801, 640};
  static constexpr QSize kCardMinSize{675, 554};
  static constexpr QSize kGallerySize{900, 640};
  // The gallery's largest main image: this share of the screen's visible frame.
  static constexpr double kGalleryImageShare = 0.6;
  // The gallery opens on the room's oldest photos while the rest are read: more than its grid and
  // strip show at once.
  static constexpr qint64 kGalleryFirstPage = 200;

  // A window with the content it shows (a missing-feature text counts as content here).
  struct Entry {
    QPointer<CustomTittleWindowController> wc;
    QPointer<QWidget> vc;
  };

  explicit MainFeatureWindows(MainViewController* main);
  ~MainFeatureWindows() override;

  // --- Single windows: made on the first request, shown again after closing ---
  void showMeWindow();
  // Closing this one drops it with its content.
  void showBoardMe();
  // targetID: the person whose feed shows; nullopt the user's own.
  void showMoment(std::optional<qint64> targetID);
  // Object {"momentTargetID"}: a value above 0 opens that person's feed, anything else the own one;
  // any other object is ignored.
  void showPersonalMoment(const QVariant& object);
  // Object: a sticker set id, whose detail then opens on the store's first page.
  void showStickerStore(const QVariant& object);
  void stickerStoreViewControllerHidden(bool hidden);
  void showSafeboxWindow();

  // --- Kanban of a room (MainFeatureWindowsKanban.cpp) ---
  // Request {"D_SHOW_KANBAN_ROOM_ID": a group id, or two different user ids joined by "-"}.
  void showKanban(const QVariantMap& request);
  static QString getKanbanDictKey(const QString& roomId);
  std::optional<Entry> findKanbanDictByRoomId(const QString& roomId) const;
  // The kanban view closed itself: its window closes and leaves the table.
  void kanbanDidClose(const QString& roomId);
  void closeAllKanbanWindow();
  const QHash<QString, Entry>& kanbanDicts() const { return kanbanDicts_; }

  // --- Cards ---
  // Request {"D_SHOW_KANBAN_ROOM_ID", "D_SHOW_KANBAN_CARD_ID", "D_SHOW_KANBAN_PRE_TEXT",
  // "D_SHOW_KANBAN_PRE_FILES", "D_SHOW_KANBAN_BOARD_ID", "CreateNew"}.
  void showCard(const QVariantMap& request);
  // "<card id or -1>-<room id>".
  static QString getCardDictKey(std::optional<qint64> cardId, const QString& roomId);
  std::optional<Entry> findCardDictByCardId(std::optional<qint64> cardId, const QString& roomId) const;
  void cardDidClose(std::optional<qint64> cardId, const QString& roomId);
  void closeAllCardWindow();
  const QHash<QString, Entry>& cardDicts() const { return cardDicts_; }

  // --- Gallery ---
  // Object [room, chat view]: the room's photos (read off the GUI thread); none opens nothing.
  // Another room's gallery drops the content; the same room keeps it with the photos replaced.
  void showGallery(const QVariant& object);
  // Object: the room; the open gallery of that very room reads its photos again.
  void reloadGallery(const QVariant& object);
  // Object: a message; the open gallery leaves its menu page and selects it (-1 when absent).
  void selectGalleryItem(const QVariant& object);
  void galleryViewControllerHidden(bool hidden);
  std::optional<chatlist::ChatListRow> galleryRoom() const { return galleryRoom_; }
  // Photo loads applied, the whole list read (tests wait on it).
  quint64 galleryLoadsApplied() const { return galleryLoadsApplied_; }

  // --- Safe box (MainFeatureWindowsSafebox.cpp) ---
  // The account's safe-box servicer: asked of the engine until there is one; its callbacks are
  // installed on the first answer.
  DNMRIMServicerPtr safeboxServicer();
  // "D_NOTIFICATION_KEEP_SETUP": the signed-in account's servicer is taken again and set up.
  void onSafeboxSetup();
  void setupSafeboxServicer();
  // The Keep button: the window opens when the servicer says the kept items are there.
  void tapSafebox();
  bool didTapSafebox() const { return didTapSafebox_; }
  // userInfo {"K_NOTIFY_ACCOUNT_NAME"}: for the signed-in account without a local safe-box key,
  // the server's key backup decides: status 1 prompts for the password, 800 is logged.
  void showEnterSafeboxPassword(const QVariantMap& userInfo);
  // A new prompt for the backup-key reply; `success` runs after a right password.
  void showSafeboxPassword(const QVariantMap& backupKey, std::function<void()> success);
  // Server answers of that check applied so far (tests wait on it).
  quint64 backupKeyAnswersApplied() const { return backupKeyAnswersApplied_; }

  // --- Closing ---
  // CustomTittleWindowControllerDelegate for these windows.
  void didCloseWindow(CustomTittleWindowController* windowController);
  // Every window here closes; the single windows are forgotten (their contents, but for the
  // kanban overview's and the gallery's, stay for the next window) and both tables empty.
  void closeAllPopupWindow();

  // The windows (null until made, or after they were forgotten).
  const Entry& meWindow() const { return me_; }
  const Entry& boardMeWindow() const { return boardMe_; }
  const Entry& momentWindow() const { return moment_; }
  const Entry& stickerStoreWindow() const { return stickerStore_; }
  const Entry& safeboxWindow() const { return safebox_; }
  const Entry& enterPasswordWindow() const { return enterPassword_; }
  const Entry& galleryWindow() const { return gallery_; }

  // Whether a window shows the missing-feature text rather than a content of its hook.
  static bool isMissingContent(const QWidget* content);

 private:
  using Content = MainViewController::FeatureWindows::Content;
  // A window of the class with the title key, the delegate connected, sized (and its minimum).
  CustomTittleWindowController* makeWindow(bool resizable, const QString& titleKey, QSize size, QSize minimum);
  // Asks the hook with what the entry shows now and installs the answer, or the missing text
  // naming `featureKey`.
  void fill(Entry& entry, const Content& content, const mainview::FeatureRequest& request, const QString& featureKey);
  void present(CustomTittleWindowController* window);
  void forgetSingle(Entry& entry, bool keepContent);
  // Reads the room's photos off the GUI thread and hands them to `then` on it: all at once, or,
  // paged, the oldest kGalleryFirstPage first and then, when there may be more, all of them.
  enum class PhotosStep { All, FirstPage, Rest };
  using GalleryPhotos =
      std::function<void(MainFeatureWindows*, const QList<std::shared_ptr<MessageProtocol>>&, PhotosStep)>;
  void loadGalleryPhotos(const chatlist::ChatListRow& room, bool paged, GalleryPhotos then);
  // A selected index (-1: the chosen photo is not among them) opens the gallery at it.
  void applyGallery(const chatlist::ChatListRow& room, const QList<std::shared_ptr<MessageProtocol>>& photos,
                    std::optional<qsizetype> selectedIndex = std::nullopt);
  // The gallery's photos read anew, its selection and page kept.
  void refillGallery(const chatlist::ChatListRow& room, const QList<std::shared_ptr<MessageProtocol>>& photos);
  void closeTable(QHash<QString, Entry>& table);
  void closeEntry(QHash<QString, Entry>& table, const QString& key);

  QPointer<MainViewController> main_;
  Entry me_;
  Entry boardMe_;
  Entry moment_;
  Entry stickerStore_;
  Entry safebox_;
  Entry enterPassword_;
  Entry gallery_;
  QHash<QString, Entry> kanbanDicts_;
  QHash<QString, Entry> cardDicts_;
  std::optional<chatlist::ChatListRow> galleryRoom_;
  // The newest gallery request; older photo loads are dropped.
  // Shared with the reads: a load that is no longer the newest skips its whole read.
  std::shared_ptr<std::atomic<quint64>> galleryRequest_ = std::make_shared<std::atomic<quint64>>(0);
  quint64 galleryLoadsApplied_ = 0;
  DNMRIMServicerPtr safeboxServicer_;
  bool didTapSafebox_ = false;
  bool tapWaitsForServicer_ = false;
  quint64 backupKeyAnswersApplied_ = 0;
};
