#pragma once
// The album header's strip of uploaders: up to three overlapping round avatars and "+n" for the
// rest, or, with an uploader filter, the filtered uploader alone. Painted; its width follows what
// it shows (40, 60, 80, 108). GUI thread only.
#include <QList>
#include <QWidget>

#include "core/rooms/Contact.h"
#include "ui/album/AlbumAvatars.h"

class AlbumUploaderStrip : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kAvatarSide = 30;
  static constexpr int kStep = 20;

  explicit AlbumUploaderStrip(QWidget* parent = nullptr);
  ~AlbumUploaderStrip() override;

  // Fills the strip from the uploaders, in the album's order; hidden without uploaders.
  void setUploaders(const QList<ContactPtr>& users, qint64 filterUserId);

  // What the strip shows.
  const QList<ContactPtr>& shownAvatars() const { return shown_; }
  const QString& moreText() const { return moreText_; }
  int stripWidth() const { return stripWidth_; }

  QSize sizeHint() const override { return {stripWidth_, kAvatarSide + 4}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<ContactPtr> shown_;
  QString moreText_;
  int stripWidth_ = 40;
  albumavatars::Avatars avatars_;
};
