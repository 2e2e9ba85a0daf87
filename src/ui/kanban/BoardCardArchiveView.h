#pragma once
// The archive window's view: the search box, the 45-day note, the archive menu, the painted list
// of archived cards (one CardCell a row, no widget per card) and the select-mode toolbar. It keeps
// copies of the cards and of the selection it was last handed and reports every request through
// its callbacks; it never talks to the model. GUI thread only.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include "core/foundation/TextKeys.h"
#include "core/kanban/CardData.h"

class BVStyleButton;
class BoardCursorButton;
class CardCell;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class BoardCardArchiveTable;
class PaintedListView;

class BoardCardArchiveView : public QWidget {
  Q_OBJECT

 public:
  enum EditMode { Normal = 0, SelectDelete = 1, SelectUnarchive = 2 };
  static constexpr int kToolbarHeight = 64;

  static inline const QString kUnarchiveKey = QStringLiteral("Unarchive");
  static inline const QString kDeleteKey = QStringLiteral("Delete");
  static inline const QString kSelectUnarchiveKey = QStringLiteral("Select Unarchive");
  static inline const QString kSelectDeleteKey = QStringLiteral("Select Delete");
  static inline const QString kDeleteAllKey = QStringLiteral("Delete All");
  static inline const QString kAutoDeleteTipKey =
      QStringLiteral("Archived cards will be automatically deleted after 45 days.");
  static inline const QString kSearchPlaceholderKey = QStringLiteral("Press enter to search");
  static inline const QString& kCancelKey = foundation::textkey::kCancel;

  explicit BoardCardArchiveView(QWidget* parent = nullptr);
  ~BoardCardArchiveView() override;

  // ---- callbacks, set by the controller ----
  std::function<void(const CardDataPtr& card)> cardDidSelected;
  std::function<void(const CardDataPtr& card)> cardDeletePressed;
  std::function<void()> loadMore;
  std::function<void(const QString& text)> searchTitleConfirm;
  std::function<void()> searchEnd;
  std::function<void()> existEditMode;
  std::function<void()> multiCardsDeletePressed;
  std::function<void()> multiCardsUnarchivePressed;
  std::function<void()> pressDeleteAllCards;

  void setupWithCards(const QList<CardDataPtr>& cards);
  void setupSelectedCards(const std::optional<QList<CardDataPtr>>& cards);
  void removeCard(const CardDataPtr& card);
  void setEditMode(int mode);
  int editMode() const { return editMode_; }
  void updateButtonStatus();
  const QList<CardDataPtr>& cards() const { return cards_; }
  const std::optional<QList<CardDataPtr>>& selectedCards() const { return selectedCards_; }

  // The menus, built afresh on each opening (shown at the pointer by the more button and the
  // rows' right clicks); the card menu is null outside mode 0.
  std::unique_ptr<QMenu> makeArchiveMenu();
  std::unique_ptr<QMenu> makeCardMenu(const CardDataPtr& card);

  // A click on a row (outside the rows: nothing).
  void clickRow(int row);
  void rightClickRow(int row);
  void cancelBtnAction();
  void confirmBtnAction();
  void cancelSearch();

  QLineEdit* searchTextField() const { return searchTextField_; }
  QToolButton* cancelSearchBtn() const { return cancelSearchBtn_; }
  BoardCursorButton* moreButton() const { return moreButton_; }
  BVStyleButton* cancelButton() const { return cancelButton_; }
  BVStyleButton* confirmButton() const { return confirmButton_; }
  QWidget* toolbar() const { return toolbar_; }
  QWidget* autoDeleteTipContentView() const { return autoDeleteTipContentView_; }
  PaintedListView* tableView() const;
  // The rectangle of a row in the table's viewport.
  QRect rowRect(int row) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class BoardCardArchiveTable;
  void setupUi();
  void reloadTable();
  int rowWidth() const;
  // The width a card is laid out at: the row's, less the check box's room in a select mode.
  int cardWidth() const;
  int heightOfRow(int row);
  CardCell* cellForRow(int row);
  bool isSelected(const CardDataPtr& card) const;
  void searchTextChanged(const QString& text);
  void tableScrolled(int value);

  QList<CardDataPtr> cards_;
  std::optional<QList<CardDataPtr>> selectedCards_;
  int editMode_ = Normal;
  // One set-up cell per card and the heights at the width they were measured at.
  std::unordered_map<const CardData*, std::unique_ptr<CardCell>> cells_;
  std::unordered_map<const CardData*, int> heights_;
  int measuredWidth_ = -1;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);

  QWidget* searchContentView_ = nullptr;
  QLineEdit* searchTextField_ = nullptr;
  QToolButton* cancelSearchBtn_ = nullptr;
  BoardCursorButton* moreButton_ = nullptr;
  QWidget* autoDeleteTipContentView_ = nullptr;
  QLabel* autoDeleteTipLabel_ = nullptr;
  BoardCardArchiveTable* tableView_ = nullptr;
  QWidget* toolbar_ = nullptr;
  BVStyleButton* cancelButton_ = nullptr;
  BVStyleButton* confirmButton_ = nullptr;
};
