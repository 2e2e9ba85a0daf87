#pragma once
// One row of the chat list's tag filter picker: the filter's name and a radio mark that is filled
// for the current filter. A plain object that the picker's item delegate refills and paints for
// each row (no widget per row).
#include <QImage>
#include <QRect>
#include <QString>

#include "core/chatlist/TagModel.h"

class QPainter;

class SelectTagTableCellView {
 public:
  static constexpr int kRowHeight = 64;
  static inline const QString kRadioOnImage = QStringLiteral("icon_login_radiobutton_on");
  static inline const QString kRadioOffImage = QStringLiteral("icon_sign_radiobutton_off");

  SelectTagTableCellView();

  static QString cellReuseIdentifier() { return QStringLiteral("SelectTagTableCellView"); }

  // The text of an entry by its type: "All", "Friend", "title_group", "Secret Chat" localized, a
  // tag's name; the empty text for no entry.
  static QString textForTagModel(const TagModelPtr& tagModel);

  // A reused row starts without entry and not current.
  void prepareForReuse();
  void setTagModel(const TagModelPtr& tagModel);
  const TagModelPtr& tagModel() const { return tagModel_; }
  void setIsCurrent(bool isCurrent);
  bool isCurrent() const { return isCurrent_; }

  // What the row shows.
  QString tagNameText() const { return tagNameText_; }
  QString checkImageName() const { return checkImageName_; }

  void paint(QPainter* painter, const QRect& rect) const;

 private:
  TagModelPtr tagModel_;
  bool isCurrent_ = false;
  QString tagNameText_;
  QString checkImageName_;
};
