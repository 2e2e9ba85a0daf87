#pragma once
// What a painted row's round avatar shows: a picture (a loaded one, or a fixed one by name) or
// initials on a coloured disc. The chat, contact, member, blocked and recommended rows keep it
// alike.
#include <QColor>
#include <QImage>
#include <QString>

class RowAvatarState {
 public:
  bool avatarImageSetup() const { return avatarImageSetup_; }
  const QImage& avatarImage() const { return avatarImage_; }
  // The fixed picture's name; empty for none or a loaded picture.
  const QString& avatarImageName() const { return avatarImageName_; }
  bool initialsHidden() const { return initialsHidden_; }
  const QString& initialsText() const { return initialsText_; }
  const QColor& initialsColor() const { return initialsColor_; }

 protected:
  explicit RowAvatarState(bool initialsHidden) : initialsHidden_(initialsHidden) {}

  void showPicture(const QImage& image, const QString& name) {
    avatarImage_ = image;
    avatarImageName_ = name;
  }
  void showInitials(const QString& text, const QColor& color) {
    initialsHidden_ = false;
    initialsText_ = text;
    initialsColor_ = color;
  }
  // A loaded photo: it replaces the initials, and the row sets its fixed picture up anew when
  // bound again without one.
  void showLoadedPicture(const QImage& image) {
    showPicture(image, QString());
    avatarImageSetup_ = false;
    initialsHidden_ = true;
  }

  bool avatarImageSetup_ = false;
  QImage avatarImage_;
  QString avatarImageName_;
  bool initialsHidden_;
  QString initialsText_;
  QColor initialsColor_;
};
