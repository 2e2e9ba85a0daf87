#pragma once
// The painted inner row of a file (icon and name) or a voice note (its length) on the schedule
// page, with the time line, the repeat line and the hovered row's "more" control. GUI thread only.
#include <QPainter>
#include <functional>

#include "ui/me/rows/MeRowObject.h"

class ReminderCustomTableCellView {
 public:
  static QString cellReuseIdentifier() { return QStringLiteral("ReminderCustomTableCellView"); }

  // A voice note's length as "%02i:%02i" of minutes and seconds.
  static QString voiceDurationText(qint32 seconds);

  enum class Shown { Nothing, File, Voice };

  void setDataByDetailMessageUIModel(const BVMeDetailMessageUIModel& model);
  void prepareForReuse();
  void showMoreBtn(bool show) { moreShown_ = show; }

  Shown shown() const { return shown_; }
  const QString& fileName() const { return fileName_; }
  const QString& voiceText() const { return voiceText_; }
  const QString& timeText() const { return timeText_; }
  bool repeatShown() const { return repeatShown_; }
  bool moreShown() const { return moreShown_; }

  void paint(QPainter* painter, const QRect& rowRect) const;
  merows::Hit hitTest(const QRect& rowRect, const QPoint& point) const;
  QRect contentRect(const QRect& rowRect) const;
  QRect moreButtonRect(const QRect& rowRect) const;

  // ReminderCustomCellDelegate, set by the inner table.
  std::function<void()> showActionOfCustomCell;
  std::function<void()> openFileOfCustomCell;
  void onMoreButton() const {
    if (showActionOfCustomCell) showActionOfCustomCell();
  }
  void onOpenButton() const {
    if (openFileOfCustomCell) openFileOfCustomCell();
  }

 private:
  Shown shown_ = Shown::Nothing;
  QString fileName_;
  QString voiceText_;
  QString timeText_;
  QString repeatText_;
  bool repeatShown_ = false;
  bool moreShown_ = false;
};
