#pragma once
// A chip showing one kanban label (its title on its palette colour) or one member (avatar and
// name), with an optional close button and a selected look. A painted item, not a widget: its
// hosts (card rows, filter and search strips) are lists that paint their rows. GUI thread only.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

#include "core/kanban/KanbanData.h"
#include "core/rooms/Contact.h"

class QPainter;

class BoardTagCollectionViewItem {
 public:
  static constexpr int kFontSize = 13;
  static constexpr double kHeight = 26;
  static constexpr double kRadius = 12;
  static constexpr double kInnerRadius = 10;
  static constexpr double kAvatarSize = 20;
  static constexpr double kCloseAreaWidth = 32;
  static constexpr double kEndAreaWidth = 8;
  static constexpr double kLeading = 8;
  static constexpr double kMaxTitleWidth = 120;

  static QString cellReuseIdentifier() { return QStringLiteral("BoardTagCollectionViewItem"); }
  // The chip's title font: the 13-pixel system font.
  static QFont titleFont();
  // Width of a label chip: 0 for no title; else the title's width within 120 × 26 rounded up,
  // + 17 with the icon hidden, + 35 with it shown.
  static double getCellWidth(const BoardTag& tag, bool isHideIcon);
  // Width of a chip for any text: 0 for none; else its width in the font within maxSize rounded
  // up, + 16, + 24 with the avatar, + 24 with the close button.
  static double getCellWidth(const QString& text, bool showAvatarBtn, bool showCloseBtn, const QSizeF& maxSize,
                             const QFont& font);
  // Colour n of the kanban palette (1 the first); invalid outside the palette.
  static QColor paletteColor(std::optional<int> number);

  BoardTagCollectionViewItem();

  void setData(const BoardTag& tag);
  // Member chip with the initials; the host then asks for the avatar
  // (CardMemberViewItem::requestAvatar) and hands the answer to avatarArrived.
  void setContact(const ContactPtr& contact);
  // Shows a late avatar when not null and the chip still shows that account.
  bool avatarArrived(const QString& accountName, const QImage& image);
  void setShowAvatarImgView(bool show);
  void setShowCloseBtn(bool show);
  void setIsSelectedStyle(bool selected);
  // Hides the avatar and the close button, as a reused chip.
  void prepareForReuse();
  std::function<void(const QString& text)> onCancelSelection;

  const QString& text() const { return text_; }
  const QColor& fullBgColor() const { return fullBg_; }
  const QColor& smallBgColor() const { return smallBg_; }
  bool showAvatarImgView() const { return showAvatar_; }
  bool showCloseBtn() const { return showClose_; }
  bool isSelectedStyle() const { return selectedStyle_; }
  const QString& reuseKey() const { return reuseKey_; }
  const QImage& avatarImage() const { return avatar_; }
  double labelLeading() const { return showAvatar_ ? 4 : 0; }
  double avatarWidth() const { return showAvatar_ ? kAvatarSize : 0; }
  double endAreaWidth() const { return showClose_ ? kCloseAreaWidth : kEndAreaWidth; }

  // The close button's place in a chip drawn at `rect` (empty while hidden).
  QRectF closeButtonRect(const QRectF& rect) const;
  // A release at the point of a chip drawn at `rect`: on the close button runs onCancelSelection
  // with the shown text. Answers whether the close button took it.
  bool clickAt(const QRectF& rect, const QPointF& point);
  void paint(QPainter* painter, const QRectF& rect) const;

 private:
  QString text_;
  QColor fullBg_;
  QColor smallBg_;
  bool showAvatar_ = false;
  bool showClose_ = false;
  bool selectedStyle_ = false;
  QString reuseKey_;
  QImage avatar_;
};
