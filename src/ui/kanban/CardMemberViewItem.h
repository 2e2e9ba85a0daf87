#pragma once
// One round avatar of a strip of people (a card's assignees): a painted item, not a widget, since
// its strips are rows of painted lists. The strip fills the picture; the item sizes itself,
// clips to a circle and carries the tooltip. GUI thread only.
#include <QImage>
#include <QPointF>
#include <QString>
#include <functional>

#include "core/rooms/Contact.h"

class QPainter;

class CardMemberViewItem {
 public:
  static constexpr int kInitialsSize = 30;
  static constexpr int kInitialsFontSize = 16;

  static QString cellReuseIdentifier() { return QStringLiteral("CardMemberViewItem"); }

  // The item's diameter; the corner radius is half of it.
  void setupWithHeight(double size) { size_ = size; }
  double size() const { return size_; }
  double cornerRadius() const { return size_ / 2; }
  void setTooltip(const QString& tooltip) { tooltip_ = tooltip; }
  const QString& tooltip() const { return tooltip_; }
  const QImage& image() const { return image_; }
  // Whether the image is the initials image shown until the avatar arrives.
  bool showsInitials() const { return initials_; }
  const QString& reuseKey() const { return reuseKey_; }

  // Fills the item from an assignee at the size: the cached avatar cropped to the size, or else
  // the initials. Answers whether the avatar is still to be asked for (requestAvatar), whose
  // answer goes to avatarArrived.
  bool setupWithContact(const ContactPtr& contact, double size);
  // A late avatar: shown (not cropped) when not null and the item still shows that account.
  bool avatarArrived(const QString& accountName, const QImage& image);
  // Asks for the contact's avatar; `done` runs once on the GUI thread (null image for none).
  static void requestAvatar(const ContactPtr& contact, std::function<void(const QImage& image)> done);

  void paint(QPainter* painter, const QPointF& topLeft) const;

 private:
  double size_ = 0;
  QString tooltip_;
  QImage image_;
  bool initials_ = false;
  QString reuseKey_;
};
