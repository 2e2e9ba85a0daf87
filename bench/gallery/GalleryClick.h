#pragma once
// The gallery opened the way a click on a chat photo opens it: the real main view in a main
// window, the gallery asked for the room and then for its first photo (the two notifications the
// chat view posts), the room's photos read off the GUI thread by the main window's gallery code.
// Timed from the posts until the gallery's main picture view is painted with the decoded picture,
// and until the gallery holds every photo of the room.
#include <QPointer>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/database/records/Chat.h"
#include "core/rooms/ChatRoom.h"

class BVGalleryViewController;
class MainViewController;
class MainWindowController;

namespace bench {

// One open's times in seconds from the click.
struct GalleryClickTiming {
  double picture = 0;  // the chosen photo painted
  double whole = 0;    // every photo of the room in the gallery
  // The longest the GUI thread spent between two looks at the gallery during the open.
  double longestStep = 0;
};

class GalleryClick {
 public:
  GalleryClick();
  ~GalleryClick();
  GalleryClick(const GalleryClick&) = delete;
  GalleryClick& operator=(const GalleryClick&) = delete;

  // Untimed: the main window shown and its start's work finished.
  bool prepare();
  // One open of `room`'s gallery at its first (oldest) photo, `photos` of them, on a fresh
  // gallery with the image cache emptied (untimed). Nullopt, with error(), when it showed
  // something else or not all of the photos.
  std::optional<GalleryClickTiming> openOnce(const ChatRoomPtr& room, int photos);
  const QString& error() const { return error_; }
  // The last open's gallery window and main picture view sizes, for the bare side.
  QSize windowSize() const { return windowSize_; }
  QSize pictureArea() const { return pictureArea_; }

 private:
  BVGalleryViewController* gallery() const;

  std::unique_ptr<MainWindowController> window_;
  QPointer<MainViewController> main_;
  QSize windowSize_;
  QSize pictureArea_;
  QString error_;
};

}  // namespace bench
