#pragma once
// The painted inner row of a picture on the reminder and schedule pages: a photo or video
// thumbnail, sticker or GIF (a video with its length on the play badge), the time line, the
// repeat line and the hovered row's "more" control. The picture itself comes from the row
// pictures (ReminderRowPictures), which fetch it off the GUI thread. GUI thread only.
#include <QPainter>
#include <functional>

#include "ui/me/rows/MeRowObject.h"

class ReminderPhotoTableCellView {
 public:
  static constexpr int kPictureHeight = 260;
  static constexpr int kPictureMaxWidth = 350;

  static QString cellReuseIdentifier() { return QStringLiteral("ReminderPhotoTableCellView"); }

  // A video's length: whole hours as "%dh" from an hour on, else "m:ss"; a negative length "0:00".
  static QString getDurationString(qint64 seconds);

  void setData(const QVariantMap& record);
  void setDataByDetailMessageUIModel(const BVMeDetailMessageUIModel& model);
  void prepareForReuse();
  void setPicture(const merows::RowPicture& picture) { picture_ = picture; }
  void showMoreBtn(bool show) { moreShown_ = show; }

  bool moreShown() const { return moreShown_; }
  bool videoShown() const { return !videoTitle_.isNull(); }
  const QString& videoTitle() const { return videoTitle_; }
  const QString& timeText() const { return timeText_; }
  bool repeatShown() const { return repeatShown_; }
  const merows::RowPicture& picture() const { return picture_; }

  void paint(QPainter* painter, const QRect& rowRect) const;
  merows::Hit hitTest(const QRect& rowRect, const QPoint& point) const;
  QRect pictureRect(const QRect& rowRect) const;
  QRect moreButtonRect(const QRect& rowRect) const;

  // ReminderPhotoCellDelegate, set by the inner table.
  std::function<void()> showActionOfPhotoCell;
  std::function<void()> openFileOfPhotoCell;
  void onMoreBtn() const {
    if (showActionOfPhotoCell) showActionOfPhotoCell();
  }
  void onOpenBtn() const {
    if (openFileOfPhotoCell) openFileOfPhotoCell();
  }

 private:
  merows::RowPicture picture_;
  QString timeText_;
  QString repeatText_;
  // Null when the row is no video.
  QString videoTitle_;
  bool clock_ = true;
  bool repeatShown_ = false;
  bool moreShown_ = false;
};
