#pragma once
// The card copy window's content: the target kanban and list, and the six parts of the card to
// keep. Labels, executors, comments and the checklist belong to the card's own kanban: for any
// other target they are switched off, disabled and struck through. The kanban list comes from
// the copy model each time the window shows, and each delivery puts the choice back to the
// card's own kanban and list. A copy runs with the progress mask up; success tells the delegate
// and closes the window, a failure shows the model's text and keeps the window with its choices.
// GUI thread only.
#include <QPointer>
#include <array>

#include "core/foundation/TextKeys.h"
#include "core/kanban/CardCopyModel.h"
#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class BVStyleButton;
class QComboBox;
class QLabel;
class QPushButton;
class CardCopyViewController;

class CardCopyViewControllerDelegate {
 public:
  virtual ~CardCopyViewControllerDelegate() = default;
  // The copy is on the service.
  virtual void cardCopyVCCopyCompleted(CardCopyViewController* vc, qint64 targetBoardId, qint64 targetKanbanId) {
    (void)vc, (void)targetBoardId, (void)targetKanbanId;
  }
  // The window is to close.
  virtual void cardCopyVCClose() {}
};

class CardCopyViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  // The parts of the card, in the order of the copy request.
  enum Part { File = 0, Tag, Expire, Reply, CheckList, Delegate, PartCount };

  static inline const QString kInKanbanKey = QStringLiteral("In Kanban");
  static inline const QString kInListKey = QStringLiteral("In List");
  static inline const QString kReservedItemKey = QStringLiteral("Reserved Item");
  static inline const QString& kCancelKey = foundation::textkey::kCancel;
  static inline const QString& kCopyKey = foundation::textkey::kCopy;
  static inline const QString kCheckOnImage = QStringLiteral("button_control_checkbox_on");
  static inline const QString kCheckOffImage = QStringLiteral("button_control_checkbox_off");
  // The six labels' keys, in Part order.
  static const std::array<QString, PartCount>& partKeys();
  // Whether a part can be kept only within the card's own kanban.
  static bool tiedToOwnKanban(Part part);

  // `model` null: the copy model of the signed-in account is made on first use.
  explicit CardCopyViewController(CardCopyModel::Ptr model = nullptr, QWidget* parent = nullptr);
  ~CardCopyViewController() override;

  void setDelegate(CardCopyViewControllerDelegate* delegate) { delegate_ = delegate; }
  // Set by the opener before each showing.
  CardDataPtr needCopyCardData;
  KanbanDataPtr oriKanbanData;
  BoardDataPtr oriBoardData;

  CardCopyModel::Ptr model();
  const QList<KanbanDataPtr>& kanbanList() const { return kanbanList_; }
  const KanbanDataPtr& targetKanbanData() const { return targetKanbanData_; }
  const BoardDataPtr& targetBoard() const { return targetBoard_; }

  // A delivered list: kept, and the targets put back to the card's own kanban and list (else the
  // first kanban and its first list).
  void setupKanbanList(const QList<KanbanDataPtr>& list);
  void setKanbanList(const QList<KanbanDataPtr>& list);
  void setTargetKanbanData(const KanbanDataPtr& kanban);
  void setTargetBoard(const BoardDataPtr& board);
  void onKanbanSelected(int index);
  void onBoardSelected(int index);
  void onDoneButton();
  void onCancelButton();

  QComboBox* targetKanbanButton() const { return targetKanbanButton_; }
  QComboBox* targetBoardButton() const { return targetBoardButton_; }
  QPushButton* checkButton(Part part) const { return checkButtons_[part]; }
  QLabel* partLabel(Part part) const { return partLabels_[part]; }
  BVStyleButton* doneButton() const { return doneButton_; }
  BVStyleButton* cancelButton() const { return cancelButton_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void customUI();
  void setupHandler();
  void setPartEnabled(Part part, bool enabled);
  void updateCheckImage(Part part);
  void updateDoneButton();

  CardCopyViewControllerDelegate* delegate_ = nullptr;
  CardCopyModel::Ptr model_;
  QList<KanbanDataPtr> kanbanList_;
  KanbanDataPtr targetKanbanData_;
  BoardDataPtr targetBoard_;

  QLabel* targetKanbanLabel_ = nullptr;
  QComboBox* targetKanbanButton_ = nullptr;
  QLabel* targetBoardLabel_ = nullptr;
  QComboBox* targetBoardButton_ = nullptr;
  QLabel* keepItemLabel_ = nullptr;
  std::array<QPushButton*, PartCount> checkButtons_{};
  std::array<QLabel*, PartCount> partLabels_{};
  BVStyleButton* cancelButton_ = nullptr;
  BVStyleButton* doneButton_ = nullptr;
  QWidget* bottomLineView_ = nullptr;
};
