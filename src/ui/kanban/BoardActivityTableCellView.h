#pragma once
// One painted row of the activity panel: the actor's round avatar (picture, or one letter on the
// actor's colour until it arrives), "name time" on the first line, the entry's text wrapped below
// and a red dot on entries newer than the kanban's last read log time. Not a widget: the list
// paints one cell per shown row and keeps its wrapped layout per width. GUI thread only.
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTextLayout>
#include <memory>

#include "core/kanban/BoardActivityModel.h"

class QPainter;

class BoardActivityTableCellView {
 public:
  static constexpr int kAvatarSize = 36;
  static QString cellReuseIdentifier() { return QStringLiteral("BoardActivityTableCellView"); }

  // The signed-in account as the user's own rows show it.
  struct Own {
    QString accountName;
    QString displayName;
  };
  static Own own();

  // Fills the row from an entry; `now` dates the time text. Answers whether an avatar is to be
  // asked for (requestAvatar).
  bool setupData(const BoardActivityItem& item, const QDateTime& now, const Own& own);
  // Asks for the row's avatar; `done` runs on the GUI thread with the picture and the reuseKey it
  // was asked for.
  void requestAvatar(std::function<void(const QString& reuseKey, const QImage& image)> done) const;
  // A late avatar: shown only when the row still shows that entry.
  bool avatarArrived(const QString& reuseKey, const QImage& image);

  const BoardActivityItem& item() const { return item_; }
  // The decimal logId of the entry shown.
  const QString& reuseKey() const { return reuseKey_; }
  const QString& nameLine() const { return nameLine_; }
  const QString& bottomText() const { return item_.text; }
  bool redDotVisible() const { return redDot_; }
  bool showsLetter() const { return image_.isNull(); }
  const QImage& image() const { return image_; }
  const QString& letter() const { return letter_; }

  int heightForWidth(int width);
  void paint(QPainter* painter, const QRect& rect);

 private:
  void layoutFor(int width);

  BoardActivityItem item_;
  QString reuseKey_;
  QString nameLine_;
  bool redDot_ = false;
  QImage image_;
  QString letter_;
  QColor letterColor_;
  int laidOutWidth_ = -1;
  int height_ = 0;
  std::shared_ptr<QTextLayout> textLayout_;
};
