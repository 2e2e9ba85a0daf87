#pragma once
// The first row of the card window's content: an icon, the text "In List" and a button naming
// the list the card is in, with a down arrow. A press on the button asks the delegate to offer
// the kanban's lists; for an archived card the row is drawn disabled and the button does nothing.
// GUI thread only.
#include <QWidget>

class DisableStyleView;
class QLabel;
class QPushButton;

class CardInListCellViewDelegate {
 public:
  virtual ~CardInListCellViewDelegate() = default;
  virtual void cardInListCellView_didClickSelection() = 0;
};

class CardInListCellView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 44;
  static constexpr int kFontSize = 13;

  explicit CardInListCellView(QWidget* parent = nullptr);
  ~CardInListCellView() override;

  static QString cellReuseIdentifier() { return QStringLiteral("CardInListCellView"); }

  // Cleared by the owner before it goes.
  CardInListCellViewDelegate* delegate = nullptr;

  void setupInListButtonLabelWithString(const QString& text);
  void setIsArchived(bool archived);
  bool isArchived() const { return isArchived_; }
  void onInListButton();

  DisableStyleView* customView = nullptr;
  QLabel* inListImgView = nullptr;
  QLabel* inListLabel = nullptr;
  QWidget* inListContentView = nullptr;
  QLabel* inListButtonLabel = nullptr;
  QLabel* inListArrowImgView = nullptr;
  QPushButton* inListButton = nullptr;

  QSize sizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setupUI();

  bool isArchived_ = false;
};
