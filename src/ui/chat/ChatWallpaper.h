#pragma once
// The wallpaper behind a chat view's message table, one for every kind of conversation: the
// chat's own key, else the kind's own photo (a group's, set by its administrators), else the
// account's key, else the built-in default "wallpaper_00". A key names the plain choice (no
// picture: the table paints its own grey), a built-in wallpaper ("wallpaper_..." of the
// application's images) or a picture this client saved, by its plain file name. What differs per
// kind is the source's (ConversationSource, "Wallpaper"). Files are read off the GUI thread; only
// the newest choice is shown.
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "platform/NotificationCenter.h"

class IMBackgroundView;
class IMTableView;

namespace chatwallpaper {

// The plain choice: no picture, the table's own grey.
extern const QString kWhiteColorWallpaperKey;
// The built-in default wallpaper.
extern const QString kDefaultWallpaperKey;

// Where a kind looks for the picture of a key that is no built-in one, and what a key naming no
// picture shows.
struct Plan {
  // The account's media folder before the documents folder; a picture found there is cached
  // in the media manager under its key.
  bool mediaFolderFirst = false;
  // A key naming no picture shows the default wallpaper (with a warning); otherwise the
  // background stays as it was.
  bool missingShowsDefault = true;
};

// A "wallpaper_..." image of the application (not the plain choice).
bool isBuiltInWallpaperKey(const QString& key);
// The chat's own key, else the account's, else the default.
QString keyToShow(const QString& ownKey, const QString& accountKey);

struct Choice {
  bool found = true;  // false: nothing to show, the background stays as it was
  QImage image;       // null: the plain choice
  QString cacheKey;   // the media manager caches the picture under it; empty: not cached
};
// What a key shows under the plan. Reads files: off the GUI thread.
Choice resolve(const QString& key, const Plan& plan);

// The file a custom key names: a plain file name of a file inside the documents folder (links
// resolved); nullopt for any other key. Keys come from synchronised settings, so separators, a
// leading dot or a link leading out of the folder are refused.
std::optional<QString> customWallpaperPath(const QString& key);
// The picture of a file or of its bytes, its longer side at most 3840 (a camera photo would
// decode to hundreds of megabytes); a null image when none can be read.
QImage readWallpaperImage(const QString& path);
QImage readWallpaperImage(const QByteArray& data);
// Shows the picture behind the transparent table, or with a null one hides the background view
// and gives the table its own "EDEDED".
void applyWallpaper(IMTableView* table, IMBackgroundView* background, const QImage& image);

}  // namespace chatwallpaper

class BaseMessageViewController;

// One chat view's wallpaper: its background view (kept under the message table, as large as it)
// and the choice of what it shows. Owned by the view (BaseMessageViewController::wallpaper()).
class ChatWallpaper : public QObject {
  Q_OBJECT

 public:
  explicit ChatWallpaper(BaseMessageViewController& view);

  IMBackgroundView* backgroundView() const { return backgroundView_; }
  // Chooses the wallpaper again; nothing but the plain grey without a conversation or where the
  // view draws no wallpaper.
  void updateBGImageView();
  // "D_NOTIFICATION_WALLPAPER_CHANGE": for this chat's own record its stored key is read again,
  // then the wallpaper is chosen again. Other objects are ignored.
  void wallPaperChangeNotif(const platform::Notification& notification);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show(const QImage& image);
  // Resolves the key (the account's when none is given) off the GUI thread.
  void showKey(const std::optional<QString>& ownKey, quint64 generation);
  BaseMessageViewController& vc_;
  QPointer<IMTableView> table_;  // the source's table, the same for the view's whole life
  IMBackgroundView* backgroundView_ = nullptr;
  quint64 generation_ = 0;
};
