#pragma once
// One person of the search panel's person row: the avatar (in a gradient ring when chosen), the
// shown name and a check mark when chosen. A painted item, not a widget: its row paints one per
// person shown. A late photo lands only while the item still shows that account (reuseKey).
// GUI thread only.
#include <QImage>
#include <QRectF>
#include <QString>

#include "core/rooms/Contact.h"

class QPainter;

class BoardSearchUserCellView {
 public:
  static constexpr double kRowHeight = 52;
  static constexpr double kRingSize = 40;  // the gradient ring, also the unchosen avatar's size
  static constexpr double kSelectedAvatarSize = 36;
  static constexpr int kNameFontSize = 17;
  static constexpr int kInitialsFontSize = 16;
  static constexpr double kCheckSize = 20;
  static constexpr double kLeading = 16;

  static QString cellReuseIdentifier() { return QStringLiteral("BoardSearchUserCellView"); }

  BoardSearchUserCellView();

  // Shows the person with the initials until the photo comes (requestAvatar, then
  // avatarArrived), the check mark by `selected`.
  void setContact(const ContactPtr& contact, bool selected);
  // Asks for the shown person's photo; the answer reaches `done` on the GUI thread.
  void requestAvatar(std::function<void(const QString& accountName, const QImage& image)> done) const;
  // A late photo: shown when not null and the item still shows that account.
  bool avatarArrived(const QString& accountName, const QImage& image);
  void setIsSelectedStyle(bool selected);
  bool isSelectedStyle() const { return isSelectedStyle_; }
  // The unchosen look, as a reused row.
  void prepareForReuse() { setIsSelectedStyle(false); }

  const QString& reuseKey() const { return reuseKey_; }
  const QString& name() const { return name_; }
  const QImage& avatarImage() const { return avatar_; }
  double avatarSize() const { return isSelectedStyle_ ? kSelectedAvatarSize : kRingSize; }
  bool checkMarkShown() const { return isSelectedStyle_; }

  void paint(QPainter* painter, const QRectF& rect) const;

 private:
  ContactPtr contact_;
  QString name_;
  QImage avatar_;
  bool photo_ = false;
  bool isSelectedStyle_ = false;
  QString reuseKey_;
};
