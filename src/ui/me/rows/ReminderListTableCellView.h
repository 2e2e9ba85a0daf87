#pragma once
// One room card of a Me page, painted: the room's avatar and name, a white card (radius 16, a
// soft blue shadow), its inner message rows (ReminderMessageTableView) and the optional "More"
// button. The page's list binds a card to a room before painting or hit-testing it; the class
// operations size the page's rows from the data alone, before any card is bound. GUI thread only.
#include <QImage>
#include <QPainter>
#include <vector>

#include "ui/me/rows/MeRowObject.h"
#include "ui/me/rows/ReminderListCellDelegate.h"
#include "ui/me/rows/ReminderMessageTableView.h"

class ReminderRowPictures;

class ReminderListTableCellView {
 public:
  // The card's header (avatar and name) and the space below the rows, by mode.
  static constexpr double kHeaderHeight = 52;
  static constexpr double kReminderBottom = 52;
  static constexpr double kScheduleBottom = 16;
  // The inner rows are this much narrower than the card.
  static constexpr double kTableInset = 48;
  static constexpr int kCardRadius = 16;
  static constexpr int kAvatarSide = 32;
  static constexpr int kMoreButtonHeight = 24;
  // The card's distance from the page row's sides and top.
  static constexpr int kCardSide = 12;
  static constexpr int kCardTop = 6;

  static QString cellReuseIdentifier() { return QStringLiteral("ReminderListTableCellView"); }

  // Room heights from the data (no card needed); reminder and schedule sums may be fractional.
  static double heightForReminderCellWithData(const std::vector<merows::RowObject>& data, double maxWidth);
  static double heightForScheduleCellWithData(const std::vector<merows::RowObject>& data, double maxWidth);
  static double heightForSummaryCellWithData(const std::vector<merows::RowObject>& data, double maxWidth);
  // The laid-out height of the text in the width, up to the next whole point; 0 for no text.
  static double getMessageLabelHeight(const QString& text, const QFont& font, double maxWidth);
  // The card's height for the data in a card `cardWidth` wide, by mode; -1 for an unknown mode.
  static double cardHeightFor(const std::vector<merows::RowObject>& data, int mode, double cardWidth);

  ReminderListTableCellView();
  ReminderListTableCellView(const ReminderListTableCellView&) = delete;
  ReminderListTableCellView& operator=(const ReminderListTableCellView&) = delete;

  void prepareForReuse();

  // Set by the list before the page binds the card.
  void setRow(int row) { row_ = row; }
  int row() const { return row_; }
  void setCardWidth(double width) { cardWidth_ = width; }
  double cardWidth() const { return cardWidth_; }

  void setListCellDelegate(const ReminderListCellDelegate* delegate) { listCellDelegate_ = delegate; }
  const ReminderListCellDelegate* listCellDelegate() const { return listCellDelegate_; }
  void setDisplayName(const QString& name) { displayName_ = name; }
  const QString& displayName() const { return displayName_; }
  void setReuseKey(const QString& key) { reuseKey_ = key; }
  const QString& reuseKey() const { return reuseKey_; }
  void setAvatarImage(const QImage& image) { avatar_ = image; }
  const QImage& avatarImage() const { return avatar_; }
  // An avatar that arrived for `key`: taken only when it is an image and the card still shows
  // that room (false otherwise).
  bool applyAvatar(const QImage& image, const QString& key);

  void setReminderMessageTableViewData(std::vector<merows::RowObject> data);
  void setScheduleMessageTableViewData(std::vector<merows::RowObject> data);
  void setSummaryMessageTableViewData(std::vector<merows::RowObject> data);
  void setMessageTableViewData(std::vector<merows::RowObject> data, int mode);
  // Mode 1 takes display records.
  void setScheduleMessageTableViewData(const std::vector<BVMeDetailMessageUIModel::Ptr>& records);

  void setShowMoreBtn(bool show);
  bool showMoreBtn() const { return showMoreBtn_; }
  double moreBtnHeight() const { return showMoreBtn_ ? kMoreButtonHeight : 0; }
  // fakeBGViewHeightConstraint: the card's height (0 until data is set).
  double fakeBGViewHeight() const { return fakeBGViewHeight_; }

  ReminderMessageTableView& reminderMessageTableView() { return table_; }
  const ReminderMessageTableView& reminderMessageTableView() const { return table_; }

  // Places inside the page's row.
  QRect cardRect(const QRect& rowRect) const;
  QRect avatarRect(const QRect& rowRect) const;
  QRect nameRect(const QRect& rowRect) const;
  QRect tableRect(const QRect& rowRect) const;
  QRect moreButtonRect(const QRect& rowRect) const;

  void paint(QPainter* painter, const QRect& rowRect, ReminderRowPictures* pictures) const;
  merows::Hit hitTest(const QPoint& point, const QRect& rowRect, int* innerRow) const;
  // Runs a hit through the inner table and the room card to the page's delegate.
  void perform(merows::Hit hit, int innerRow, const QPoint& globalPos);

 private:
  void connectTable();

  ReminderMessageTableView table_;
  const ReminderListCellDelegate* listCellDelegate_ = nullptr;
  QString displayName_;
  QString reuseKey_;
  QImage avatar_;
  double cardWidth_ = 0;
  double fakeBGViewHeight_ = 0;
  bool showMoreBtn_ = false;
  int row_ = -1;
};
