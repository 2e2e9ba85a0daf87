#pragma once
// The uploaders' round avatars of the album windows: the account's avatar colour with the first
// character of the display name, or the photo when the account has one. Photos come through the
// avatar loader (cached ones at once, others later on the GUI thread) and are kept here by
// account, so a late one repaints what shows it. GUI thread only.
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

#include "core/rooms/Contact.h"

class QPainter;

namespace albumavatars {

// The first character (grapheme) of the display name; "" when it has none.
QString initialOf(const QString& displayName);
// Whether the contact has a photo to show: a photo key that is set, not empty and not "0".
bool hasPhoto(const Contact& contact);

class Avatars {
 public:
  // Called when a late photo arrived.
  std::function<void()> changed;

  // The contact's photo when one is at hand; else null, and one is asked for (once).
  QImage photoOf(const ContactPtr& contact, int side);
  // Paints the round avatar: the photo when at hand, else the colour with the initial.
  void paint(QPainter* painter, const QRect& rect, const ContactPtr& contact, int initialPixelSize, bool boldInitial);

 private:
  QHash<QString, QImage> photos_;
  QHash<QString, bool> asked_;
  // Late answers land only while this object lives.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace albumavatars
