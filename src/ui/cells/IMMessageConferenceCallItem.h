#pragma once
// The bubble of a call row: a one-to-one call record (kind 1) or the notice that a conference
// call was started in a group (kind 130). A small card with an icon at the top, the description
// under it and, on a conference call another member started, a green "Join" line at the bottom.
// The chat view sets the properties; the card is built on the first mediaView() and kept, and a
// one-to-one record is brought up to date with reloadLable() when its record changes. Clicks are
// the chat view's (through the cell): a call back, or the group's conference room.
#include <QSizeF>
#include <QString>
#include <memory>

#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMTableCellViewParts.h"

class IMMessageConferenceCallItem : public IMMessageItem {
  Q_OBJECT

 public:
  static constexpr double kTextMaxWidth = 150;
  static constexpr double kMinTextWidth = 50;
  static constexpr double kSidePadding = 12;
  static constexpr double kMargin = 12;
  static constexpr double kIconSize = 24;
  static constexpr double kIconGap = 4;
  static constexpr double kJoinGap = 12;
  static constexpr double kJoinHeight = 20;

  IMMessageConferenceCallItem();
  ~IMMessageConferenceCallItem() override;

  bool isSelf = false;               // the user placed the call or started the conference
  bool isNormalCall = false;         // a one-to-one call record, not a group conference call
  bool isNormalCallSuccess = false;  // the one-to-one call was connected
  QString callDescription;           // the one-to-one record's text

  MessageItemView* mediaView() override;
  // (W, H + 84) with the Join line, (W, H + 52) without, (W, H) being labelSize().
  QSizeF mediaViewDisplaySize() override;

  // The description measured in the 15-point system font within 150 points: max(50, its
  // width) + 24 wide, its height high.
  QSizeF labelSize() const;
  QString topText() const;
  // The Join line shows only on a conference call another member started.
  bool hideAddLabel() const { return isSelf || isNormalCall; }
  // Brings a built card up to date after callDescription or isNormalCallSuccess changed.
  void reloadLable();

  void setHightLight(bool value) override;
  void setTextColor(const QColor& color) override;

  // The card's parts, in card coordinates (valid once the card is built).
  cells::CellLabel label;
  cells::CellLabel addLabel;
  cells::CellImage imageView;
  QSizeF customViewSize;

 private:
  void layoutCard();
  QString iconName() const;

  std::unique_ptr<MessageItemView> customView_;
};
