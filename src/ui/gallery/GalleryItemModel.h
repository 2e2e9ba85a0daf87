#pragma once
// One picture of a chat message in the gallery: where its thumbnail and full picture live, and
// their loading from the shared image cache, the disk (read and decoded off the GUI thread) or
// file storage. A message whose files are past their days is marked expired in its stored text.
// Used on the GUI thread; every completion runs there at most once, and not at all once the item
// is gone. Making an item reads only its payload: the media paths (whose folder is made on the
// media manager's queue) are resolved off the GUI thread on first need.
#include <QImage>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MessageProtocol;

class GalleryItemModel : public std::enable_shared_from_this<GalleryItemModel> {
 public:
  using Ptr = std::shared_ptr<GalleryItemModel>;
  using RowPtr = std::shared_ptr<MessageProtocol>;
  using ImageCompletion = std::function<void(const QImage& image)>;

  static Ptr initWithChat(const RowPtr& chat);

  RowPtr chat;
  QImage thumbImage;
  QImage image;
  QString reuseKey;  // the payload's "thumb_key"
  QString caption;   // the payload's "msg" when not empty; null otherwise
  // The reaction summary of a one-to-one or group message; empty otherwise.
  QString feedback_record;
  bool isGroup = false;
  std::optional<qint64> globalID;
  QString feedbackMsgOwner;  // the message's sender; the reactions' owners are read apart
  std::optional<qint64> chatroomID;
  QUrl fileURL;  // local file of the full picture; empty until the paths are resolved
  // The full picture is an animated one ("gif_path").
  bool isGif = false;

  // Resolves the media paths off the GUI thread (once); `done` runs on the GUI thread when they
  // are there (at once when they already are), and not at all once the item is gone.
  void resolvePaths(std::function<void(GalleryItemModel& item)> done = {});
  bool pathsResolved() const { return resolved_; }

  void loadThumbImageCompletion(ImageCompletion completion);
  void loadLargeImageCompletion(ImageCompletion completion);

  // The shared image cache; nothing for a null image or an empty key.
  static void setThumbImageToCache(const QImage& image, const QString& key);
  static QImage getImageFromThumbCache(const QString& key);

  // Sets "expired": 1 in the message's text, stores it and tells the chat views (off the GUI thread).
  void markExpired();
  bool payloadExpired() const;

 private:
  void loadThumbResolved(const ImageCompletion& completion);
  void loadLargeResolved(const ImageCompletion& completion);
  // Reads and decodes the file off the GUI thread; `done` gets the picture (null when unreadable)
  // on the GUI thread while the item lives.
  void readImageFile(const QString& path, std::function<void(GalleryItemModel&, const QImage&)> done);
  bool filesAlive() const;

  // The payload's file names (the full picture's as the file and as the load's key, which
  // differ for an empty "gif_path"), the account they belong to, and their resolved paths.
  QString fileName_;
  QString largeName_;
  QString thumbName_;
  QString account_;
  QString largePath_;
  QString thumbPath_;
  bool resolved_ = false;
  bool resolving_ = false;
  std::vector<std::function<void(GalleryItemModel&)>> waiting_;
};
