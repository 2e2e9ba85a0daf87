#pragma once
// One painted row of the sharing page's viewer list: round avatar, name and the "Editor" mark of
// a viewer with the edit right. Not a widget: the list paints one cell per shown row. The avatar
// is the contact's loaded picture, else the official picture for a bot or the initials until the
// picture arrives (avatarArrived, kept only while the row still shows that account). GUI thread.
#include <QRect>
#include <QString>

#include "core/kanban/KanbanData.h"
#include "ui/kanban/CardMemberViewItem.h"

class QPainter;

class BoardViewerCellView {
 public:
  static constexpr int kRowHeight = 58;
  static constexpr int kAvatarSize = 36;
  static QString cellReuseIdentifier() { return QStringLiteral("BoardViewerCellView"); }

  // Answers whether the contact's avatar is still to be asked for.
  bool setupWithViewer(const BoardViewerDataPtr& viewer);
  const BoardViewerDataPtr& viewer() const { return viewer_; }
  const QString& name() const { return name_; }
  const QString& editMark() const { return editMark_; }
  const CardMemberViewItem& avatar() const { return avatar_; }
  bool avatarArrived(const QString& accountName, const QImage& image) {
    return avatar_.avatarArrived(accountName, image);
  }

  void paint(QPainter* painter, const QRect& rect, bool lastRow) const;

 private:
  BoardViewerDataPtr viewer_;
  QString name_;
  QString editMark_;
  CardMemberViewItem avatar_;
};
