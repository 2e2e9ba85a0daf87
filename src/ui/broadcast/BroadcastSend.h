#pragma once
// Sending from the broadcast chat view: every message becomes a stored broadcast record of the
// list, shown at once as a pending row and handed to the account's web servicer, which sends it
// to every member. Text (with the custom text size), stickers, images, videos and files, and the
// buttons that start them (file panel, capture; the sticker button opens the compose bar's
// window). GUI thread only; records are made and files read and written off the GUI thread, on one
// serial queue, so records are made in the order the user sent them.
//
// Where the code lives:
//   BroadcastSend.cpp         text, stickers, the record and show-and-send steps
//   BroadcastSendMedia.cpp    images, videos and files: their files written, then their records
//   BroadcastSendButtons.cpp  the bar's buttons, the file panel's and a drop's per-file rules,
//                             the capture
#include <QFileDialog>
#include <QFont>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <memory>
#include <optional>

#include "core/foundation/NotificationNames.h"
#include "core/groups/BroadcastChat.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatDropOverlay.h"
#include "ui/chat/ChatFilesRules.h"
#include "ui/chat/ChatInput.h"
#include "ui/chat/ChatRowItems.h"

class BroadcastIMViewController;
class Tag;

namespace broadcastsend {

// Interface-text key of the notice shown when a picture or video cannot be prepared for sending.
extern const QString kMediaNotPreparedKey;
inline const QString& kHideStickerSelector = foundation::kHideStickerSelectorNotification;
// The per-file rules of what is picked or dropped (ui/chat/ChatFilesRules.h): no free-space
// check, videos shorter than 301 whole seconds, JPEG, PNG, BMP and TIFF pictures (GIF and WebP go
// as files), other files of at most 300 MiB; a URL naming no readable file is unsupported.
inline constexpr chatfiles::Rules kFileRules{false, 301, false, true};
// A sticker's payload {"productId", "stickerId", "name"}, each as present; nullopt when it lacks
// the set or the sticker id (no row could show it).
std::optional<QJsonObject> stickerInfo(const imrowitems::RowSticker& sticker);

// What the file panel or a drop brought, sorted by the per-file rules (reads the disk: never on
// the GUI thread): videos below the length limit, readable JPEG, PNG, BMP and TIFF pictures, and
// other files (GIFs among them) below the size limit, in the given order; the rest is counted.
struct FileItem {
  enum class Kind { Video, Image, File };
  Kind kind = Kind::File;
  QUrl url;
  QImage image;
};
struct FilePlan {
  QList<FileItem> items;
  int unsupported = 0;
};
FilePlan planFiles(const QList<QUrl>& urls);

}  // namespace broadcastsend

class BroadcastSend {
 public:
  explicit BroadcastSend(BroadcastIMViewController& view);
  ~BroadcastSend();

  // At view load: the bar's buttons go to their actions, the sticker picker's state is observed,
  // drops on the overlay are taken.
  void install();
  // The sticker button's mark (the compose bar's).
  void addStickerObserver();
  // At release.
  void removeStickerObserver();

  // The input's text, with the text size when the user chose one, then the input empties.
  void didPressSendButton();
  // A blank text or a list without members makes no record.
  void sendTextMessageWithText(const QString& text, const std::optional<QJsonObject>& customStyleInfo);
  void sendStickerMessageWithInfo(const QJsonObject& info);
  // Pictures and videos whose files cannot be written (or read) stop with a notice; no record.
  void sendImageMessageWithImage(const QImage& image);
  void sendVideoMessageWithData(const QUrl& url);
  void sendFileMessageWithURL(const QUrl& url);
  // Empties the input and sets it to one line.
  void finishSendMessage();

  // How the show-and-send steps go for a kind.
  struct ShowStep {
    bool scrollOnlyAtBottom = false;
    // The go-down button is updated before the scroll step (stickers, files).
    bool updateGoDownFirst = false;
    // Images: the list's gallery reloads and so does the table.
    bool reloadGallery = false;
  };
  // The record made off the GUI thread from the payload, then the show-and-send steps; nothing
  // when no record could be stored.
  void sendRecordWithInfo(const QJsonObject& info, int sendStatus, int messageType, ShowStep step);
  // The show-and-send steps every kind ends with: into the send cache, its row at its sorted
  // place, the scroll step, handed to the web servicer.
  void showAndSend(const BroadcastChatPtr& record, bool scrollOnlyAtBottom);
  void showAndSend(const BroadcastChatPtr& record, ShowStep step);

  // Files dragged over the view show the drop overlay; dropped ones go the way of the file
  // panel's, dropped pictures as images.
  void onGlobalDragStart();
  void onGlobalDragEnd();
  void sendFileURLs(const QList<QUrl>& urls);

  QFileDialog* openPanelForTesting() const;

 private:
  // The record work of `make` off the GUI thread, in order, then `done` on the GUI thread while
  // the view exists.
  void runOffMain(std::function<BroadcastChatPtr()> make, std::function<void(const BroadcastChatPtr&)> done);
  // The same for the record of a local file: `make` gets its path, the list and the account. An
  // empty URL, or one naming no file, makes none; `logs` say which, and a missing video's file
  // is told to the user too.
  struct LocalFileLogs {
    const char* empty;
    const char* missing;
    bool noticeMissing = false;
  };
  void runOnLocalFile(
      const QUrl& url, const LocalFileLogs& logs,
      std::function<BroadcastChatPtr(const QString& path, const std::shared_ptr<Tag>& list, const QString& account)>
          make,
      std::function<void(const BroadcastChatPtr&)> done);
  void carryOut(const broadcastsend::FilePlan& plan);
  void dragViewFilePaths(const QVariantList& objects);

  BroadcastIMViewController& view_;
  std::unique_ptr<ChatDropOverlay> overlay_;
  bool installed_ = false;
};
