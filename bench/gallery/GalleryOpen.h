#pragma once
// The gallery opened on a chosen photo, as the main window asks for one: the content made through
// the main window's gallery entry (app::galleryWindows' galleryContent) for the room's first
// `shown` photo messages with the first one chosen, put into the gallery's resizable window and shown. Timed from the
// entry's call until the loop's first paint of the main picture view holding the decoded picture,
// and until the thumbnail strip's first paint with every cell on screen holding its thumbnail.
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/rooms/ChatRoom.h"
#include "ui/main/MainViewController.h"

class BVGalleryViewController;
class ResizableCustomTittleWindowController;

namespace bench {

// One open's times in seconds from the entry's call.
struct GalleryTiming {
  double made = 0;        // the entry answered: the content made on its records, the first chosen
  double firstPaint = 0;  // the window's first paint of the content, picture or not
  double picture = 0;     // the main picture painted
  double strip = 0;       // the strip painted with its thumbnails
  // The longest the GUI thread spent between two looks at the gallery: how long the window
  // stays frozen during the open.
  double longestStep = 0;
};

class GalleryOpen {
 public:
  // `photos`: the room's photo messages; `shown`: how many of them (the first) the gallery gets.
  GalleryOpen(ChatRoomPtr room, int photos, int shown);
  ~GalleryOpen();
  GalleryOpen(const GalleryOpen&) = delete;
  GalleryOpen& operator=(const GalleryOpen&) = delete;

  // One open on a fresh content, the window hidden and the shared image cache emptied before it
  // (untimed), as the first open of a room's gallery. Nullopt, with error(), when the gallery did
  // not show the first photo or its strip, or showed something else.
  std::optional<GalleryTiming> openOnce();

  // What the last open showed, for the bare side and the checks: the payload texts of the photo
  // messages in the gallery's order, the main picture, the main view's size and how many strip
  // cells were on screen.
  const QStringList& payloads() const { return payloads_; }
  const QImage& shownPicture() const { return shownPicture_; }
  QSize pictureArea() const { return pictureArea_; }
  int stripCells() const { return stripCells_; }
  QImage grabWindow() const;
  const QString& error() const { return error_; }

  // Runs the GUI thread's events, waking for each one, until `done` answers true; false after
  // the timeout. The longest time between two calls of `done` goes into `longestStep`.
  static bool spinUntil(const std::function<bool()>& done, int timeoutMs, double* longestStep = nullptr);
  // Waits until no dispatch queue runs or queues anything and the GUI thread's events are done.
  static bool settle(int timeoutMs);

 private:
  bool stripFilled() const;
  int cellsOnScreen() const;
  void closeContent();

  ChatRoomPtr room_;
  int photos_;
  int shown_;
  MainViewController::FeatureWindows features_;
  std::unique_ptr<ResizableCustomTittleWindowController> window_;
  QPointer<BVGalleryViewController> content_;
  QStringList payloads_;
  QImage shownPicture_;
  QSize pictureArea_;
  int stripCells_ = 0;
  QString error_;
};

}  // namespace bench
