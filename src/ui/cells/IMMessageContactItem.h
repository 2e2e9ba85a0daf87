#pragma once
// The bubble of a shared contact card: a fixed 200 x 58 card with the contact's round avatar, its
// name (at most 42 points high) and an arrow at the right edge. The card is built on the first
// mediaView() and kept for the item's life; only the avatar picture (when it loads) and, through
// setTextColor(), the name's colour and the arrow's tint change later. Clicks are the cell's: the
// chat view opens the contact's profile.
#include <QFont>
#include <QSizeF>
#include <memory>

#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMTableCellViewParts.h"

class Contact;

class IMMessageContactItem : public IMMessageItem {
  Q_OBJECT

 public:
  static constexpr double kCardWidth = 200;
  static constexpr double kCardHeight = 58;
  static constexpr double kAvatarSize = 40;
  static constexpr double kAvatarLeft = 12;
  static constexpr double kNameGap = 10;
  static constexpr double kNameWidth = 95;
  static constexpr double kNameMaxHeight = 42;
  // The name field's alignment insets (left and right): its text runs this far inside its frame.
  static constexpr double kNameInset = 2;
  static constexpr double kArrowSize = 18;
  static constexpr double kArrowRight = 10;

  // initWithContact: keeps a copy of the contact (null: the item draws nothing).
  explicit IMMessageContactItem(const std::shared_ptr<Contact>& contact);
  ~IMMessageContactItem() override;

  const std::shared_ptr<Contact>& contact() const { return contact_; }

  MessageItemView* mediaView() override;
  QSizeF mediaViewDisplaySize() override { return {kCardWidth, kCardHeight}; }

  // The height of the text wrapped at the width in the font (0 for a null text).
  static double getDisplyNameNeedHeight(const QString& text, const QFont& font, double width);

  // Colours the name and tints the arrow; the colour itself is not kept.
  void setTextColor(const QColor& color) override;
  void setHightLight(bool value) override;

  // The card's parts, in card coordinates (valid once the card is built).
  cells::CellImage avatarImageView;
  cells::CellInitials nameAvatarContentView;
  cells::CellLabel displayNameLabel;
  cells::CellImage arrowImageView;

 private:
  void buildCard();
  void applyAvatar(const QImage& image);

  std::shared_ptr<Contact> contact_;
  std::unique_ptr<MessageItemView> cachedView_;
};
