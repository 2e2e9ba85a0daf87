#pragma once
// A tag row with a check box: the tag icon, the tag's name and the check image. A plain object
// that a list's item delegate refills and paints for each row (no widget per row); the owner sets
// data, calls setupTagName and, for a ticked tag, sets isSelectedTag and calls updateCheckImage.
#include <QColor>
#include <QRect>
#include <QString>

#include "core/rooms/Tag.h"

class QPainter;

class GroupTagCellView {
 public:
  static inline const QString kCheckOnImage = QStringLiteral("button_control_checkbox_on");
  static inline const QString kCheckOffImage = QStringLiteral("button_control_checkbox_off");
  static inline const QString kTagIconImage = QStringLiteral("icon_chatlist_tag");

  GroupTagCellView() { prepareForReuse(); }
  static QString cellReuseIdentifier() { return QStringLiteral("GroupTagCellView"); }

  TagPtr data;
  bool isSelectedTag = false;
  // The icon's tint; invalid: drawn as it is.
  QColor iconTint;

  // The tag's name, the empty text without data or name.
  void setupTagName();
  void updateCheckImage();
  // A reused row starts empty and unticked.
  void prepareForReuse();

  QString tagNameText() const { return tagNameText_; }
  QString checkImageName() const { return checkImageName_; }

  void paint(QPainter* painter, const QRect& rect) const;

 private:
  QString tagNameText_;
  QString checkImageName_;
};
