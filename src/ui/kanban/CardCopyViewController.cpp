/*
 * Lets the user pick a kanban, a list in it and the parts of a card to keep, then hands these to
 * the copy model. Showing the window requests the kanban list; the reply goes through
 * setupKanbanList, which fills the boxes and sets the starting targets. User choices and starting
 * targets pass through the same two setters, setTargetKanbanData and setTargetBoard, which keep
 * boxes, ticks and copy button in step with the target fields. The origin kanban, origin list and
 * card to copy are read from members that are not set here. Closing is left to the delegate, after
 * a successful copy as after a cancel.
 */
#include "ui/kanban/CardCopyViewController.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/StyleUtil.h"

namespace {

// Side of the tick picture; the button around it is 4 pixels larger each way.
constexpr int kCheckSide = 16;

QLabel* captionLabel(const QString& key, QWidget* parent) {
  auto* label = new QLabel(foundation::localized(key), parent);
  label->setFont(pixelFont(12));
  label->setStyleSheet(QStringLiteral("color: #" DNMR_HEX_SECONDARY_TEXT ";"));
  return label;
}

QComboBox* popUpButton(QWidget* parent) {
  auto* button = new QComboBox(parent);
  button->setFont(pixelFont(13));
  button->setMinimumHeight(30);
  // The width hint comes from the 16 characters set below, not from the longest entry, so a long
  // kanban title does not widen the window.
  button->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  button->setMinimumContentsLength(16);
  return button;
}

// The item whose record has the id; the last one when several match, -1 when none.
template <typename List, typename Id>
int lastIndexWithId(const List& list, const std::optional<qint64>& id, Id idOf) {
  // The loop runs on after a match, so ids 5, 7, 5 searched for 5 give 2. A missing id matches
  // nothing, not even a record that has none itself, and null records are passed over.
  int found = -1;
  for (int i = 0; i < list.size(); ++i)
    if (list.at(i) && id && idOf(*list.at(i)) == id) found = i;
  return found;
}

}  // namespace

const std::array<QString, CardCopyViewController::PartCount>& CardCopyViewController::partKeys() {
  // Indexed by Part, so the order must follow the enum. The strings are localization keys, not the
  // text on screen.
  static const std::array<QString, PartCount> keys{QStringLiteral("File"),       QStringLiteral("Label"),
                                                   QStringLiteral("Due Date"),   QStringLiteral("Comments"),
                                                   QStringLiteral("To Do List"), QStringLiteral("Executor")};
  return keys;
}

// These four can be kept only when the target is the card's own kanban; File and Expire stay
// available for every target.
bool CardCopyViewController::tiedToOwnKanban(Part part) {
  return part == Tag || part == Reply || part == CheckList || part == Delegate;
}

// The widgets must exist before the handlers are set, since the model's callbacks write straight
// into them.
CardCopyViewController::CardCopyViewController(CardCopyModel::Ptr model, QWidget* parent)
    : DNMRAlertBaseViewController(parent), model_(std::move(model)) {
  customUI();
  setupHandler();
}

// The model's callbacks hold the window weakly: a reply that outlives it does nothing.
CardCopyViewController::~CardCopyViewController() = default;

CardCopyModel::Ptr CardCopyViewController::model() {
  // A null model given to the constructor is replaced here with one that carries the signed-in
  // session. setupHandler already calls this during construction, so later calls get the model
  // that has the callbacks.
  if (!model_) {
    model_ = CardCopyModel::create();
    const LoginManager& login = LoginManager::instance();
    model_->setUserName(login.loginAccountName());
    model_->setToken(login.token());
    model_->setUser_id(login.user_id());
  }
  return model_;
}

void CardCopyViewController::customUI() {
  setObjectName(QStringLiteral("CardCopyView"));
  // A plain QWidget subclass paints a style sheet background only with this attribute. The
  // selector by object name keeps the background off the child widgets.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#CardCopyView { background: #" DNMR_HEX_WINDOW_BACKGROUND "; }"));
  setMinimumSize(420, 330);

  targetKanbanLabel_ = captionLabel(kInKanbanKey, this);
  targetKanbanButton_ = popUpButton(this);
  // activated fires only on a user's choice, unlike currentIndexChanged. The setters can therefore
  // clear, refill and select in code without running these handlers again.
  connect(targetKanbanButton_, &QComboBox::activated, this, [this](int index) { onKanbanSelected(index); });
  targetBoardLabel_ = captionLabel(kInListKey, this);
  targetBoardButton_ = popUpButton(this);
  connect(targetBoardButton_, &QComboBox::activated, this, [this](int index) { onBoardSelected(index); });
  keepItemLabel_ = captionLabel(kReservedItemKey, this);

  auto* parts = new QGridLayout;
  parts->setHorizontalSpacing(8);
  parts->setVerticalSpacing(12);
  for (int i = 0; i < PartCount; ++i) {
    const Part part = static_cast<Part>(i);
    auto* box = new QPushButton(this);
    box->setCheckable(true);
    // Set before toggled is connected, so no signal draws the first picture; the updateCheckImage
    // call further down does.
    box->setChecked(true);
    box->setFlat(true);
    box->setCursor(Qt::PointingHandCursor);
    box->setFixedSize(kCheckSide + 4, kCheckSide + 4);
    box->setIconSize(QSize(kCheckSide, kCheckSide));
    box->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(box, &QPushButton::toggled, this, [this, part] { updateCheckImage(part); });
    checkButtons_[part] = box;
    auto* label = new QLabel(foundation::localized(partKeys()[part]), this);
    label->setFont(pixelFont(13));
    label->setStyleSheet(QStringLiteral("color: #" DNMR_HEX_MAIN_TEXT ";"));
    partLabels_[part] = label;
    updateCheckImage(part);
    // Two columns of three, in request order down each column.
    const int row = i % 3;
    // Part 4 lands in row 4 % 3 = 1 and column 3, with its label in column 4. Column 2 stays empty
    // as the gap between the two halves.
    const int column = (i / 3) * 3;
    parts->addWidget(box, row, column);
    parts->addWidget(label, row, column + 1);
  }
  parts->setColumnStretch(1, 1);
  parts->setColumnMinimumWidth(2, 24);
  parts->setColumnStretch(4, 1);

  bottomLineView_ = new QWidget(this);
  bottomLineView_->setFixedHeight(1);
  bottomLineView_->setAttribute(Qt::WA_StyledBackground);
  bottomLineView_->setStyleSheet(QStringLiteral("background: #" DNMR_HEX_SEPARATOR ";"));
  cancelButton_ = new BVStyleButton(this);
  cancelButton_->setupStyle(1, foundation::localized(kCancelKey));
  cancelButton_->setFixedSize(100, 32);
  connect(cancelButton_, &QAbstractButton::clicked, this, [this] { onCancelButton(); });
  doneButton_ = new BVStyleButton(this);
  doneButton_->setupStyle(2, foundation::localized(kCopyKey));
  doneButton_->setFixedSize(100, 32);
  connect(doneButton_, &QAbstractButton::clicked, this, [this] { onDoneButton(); });

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(20, 14, 20, 16);
  buttons->setSpacing(12);
  buttons->addStretch(1);
  buttons->addWidget(cancelButton_);
  buttons->addWidget(doneButton_);

  auto* content = new QVBoxLayout;
  content->setContentsMargins(24, 20, 24, 8);
  content->setSpacing(6);
  content->addWidget(targetKanbanLabel_);
  content->addWidget(targetKanbanButton_);
  content->addSpacing(10);
  content->addWidget(targetBoardLabel_);
  content->addWidget(targetBoardButton_);
  content->addSpacing(18);
  content->addWidget(keepItemLabel_);
  content->addSpacing(4);
  content->addLayout(parts);
  content->addStretch(1);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  root->addLayout(content, 1);
  root->addWidget(bottomLineView_);
  root->addLayout(buttons);
  // No target is chosen yet, so this leaves the copy button disabled until the kanban list
  // arrives.
  updateDoneButton();
}

void CardCopyViewController::setupHandler() {
  const CardCopyModel::Ptr copyModel = model();
  QPointer<CardCopyViewController> self(this);
  copyModel->setDataLoading([self](bool loading) {
    if (self) self->hudShow(loading);
  });
  copyModel->setKanbanListUpdate([self](const CardCopyModel::KanbanList& list) {
    if (self) self->setupKanbanList(list);
  });
  // The window leaves a failed copy open with its choices; the user is told why.
  copyModel->setErrorAlert([self](const QString& text) {
    if (self && !text.isEmpty()) self->showAlert(text);
  });
}

void CardCopyViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  // Asked for at show, not in the constructor, so the caller can set the origin members in
  // between. Each reply puts the targets back to their starting values.
  model()->getKanbanList();
}

void CardCopyViewController::setupKanbanList(const QList<KanbanDataPtr>& list) {
  // Has to come first, because setTargetKanbanData looks up its row in the stored list.
  setKanbanList(list);
  setTargetKanbanData(oriKanbanData ? oriKanbanData : (list.isEmpty() ? nullptr : list.first()));
  // Runs after the kanban is set, which has already chosen a list of its own; the card's current
  // list, when known, replaces that choice.
  if (oriBoardData) {
    setTargetBoard(oriBoardData);
  } else {
    setTargetBoard(targetKanbanData_ && !targetKanbanData_->board.isEmpty() ? targetKanbanData_->board.first()
                                                                            : nullptr);
  }
}

void CardCopyViewController::setKanbanList(const QList<KanbanDataPtr>& list) {
  kanbanList_ = list;
  targetKanbanButton_->clear();
  // A null record still gets a row, with empty text, so that row numbers and list indexes stay
  // equal for onKanbanSelected.
  for (const KanbanDataPtr& kanban : list) targetKanbanButton_->addItem(kanban ? kanban->displayTitle : QString());
  // Adding to an empty combo box selects its first entry; this clears that until a target is set.
  targetKanbanButton_->setCurrentIndex(-1);
}

void CardCopyViewController::setTargetKanbanData(const KanbanDataPtr& kanban) {
  // Compared by id, not by pointer, so picking the same kanban again keeps the chosen list, even
  // if the record is a newly loaded one. Another kanban starts at its first list, or at none when
  // it has no lists.
  const bool same = targetKanbanData_ && kanban && targetKanbanData_->kanbanId == kanban->kanbanId;
  targetKanbanData_ = kanban;

  targetBoardButton_->clear();
  if (kanban)
    for (const BoardDataPtr& board : kanban->board) targetBoardButton_->addItem(board ? board->title : QString());
  if (!same) targetBoard_ = kanban && !kanban->board.isEmpty() ? kanban->board.first() : nullptr;
  // Needed even when the list is unchanged, since refilling the box lost its selection. The new
  // kanban must already be stored, as the row is looked up among its lists.
  setTargetBoard(targetBoard_);

  targetKanbanButton_->setCurrentIndex(lastIndexWithId(kanbanList_, kanban ? kanban->kanbanId : std::nullopt,
                                                       [](const KanbanData& k) { return k.kanbanId; }));

  const bool own = kanban && oriKanbanData && kanban->kanbanId == oriKanbanData->kanbanId;
  for (int i = 0; i < PartCount; ++i) {
    const Part part = static_cast<Part>(i);
    // Choosing another kanban unticks and disables the tied parts; coming back enables and ticks
    // them again, whatever the user had set before.
    if (tiedToOwnKanban(part)) setPartEnabled(part, own);
  }
  updateDoneButton();
}

void CardCopyViewController::setTargetBoard(const BoardDataPtr& board) {
  targetBoard_ = board;
  const QList<BoardDataPtr> boards = targetKanbanData_ ? targetKanbanData_->board : QList<BoardDataPtr>{};
  targetBoardButton_->setCurrentIndex(
      lastIndexWithId(boards, board ? board->boardId : std::nullopt, [](const BoardData& b) { return b.boardId; }));
  updateDoneButton();
}

void CardCopyViewController::onKanbanSelected(int index) {
  if (index >= 0 && index < kanbanList_.size()) setTargetKanbanData(kanbanList_.at(index));
}

void CardCopyViewController::onBoardSelected(int index) {
  if (targetKanbanData_ && index >= 0 && index < targetKanbanData_->board.size())
    setTargetBoard(targetKanbanData_->board.at(index));
}

void CardCopyViewController::onDoneButton() {
  // The request needs both a target kanban and a target list.
  if (!needCopyCardData || !targetKanbanData_ || !targetKanbanData_->kanbanId || !targetBoard_ ||
      !targetBoard_->boardId)
    return;
  std::array<bool, PartCount> keep{};
  // A disabled part is also unticked, so parts tied to the card's own kanban go out as false when
  // the target is another one.
  for (int i = 0; i < PartCount; ++i) keep[i] = checkButtons_[i]->isChecked();
  // Copied now because the user may change the targets while the request runs; the delegate is
  // told the ids that were sent.
  const qint64 boardId = *targetBoard_->boardId;
  const qint64 kanbanId = *targetKanbanData_->kanbanId;
  QPointer<CardCopyViewController> self(this);
  model()->doCopyCard(needCopyCardData, oriKanbanData ? oriKanbanData->kanbanId : std::nullopt, targetKanbanData_,
                      boardId, keep[File], keep[Tag], keep[Expire], keep[Reply], keep[CheckList], keep[Delegate],
                      [self, boardId, kanbanId](bool copied) {
                        if (!self || !copied) return;
                        if (self->delegate_) self->delegate_->cardCopyVCCopyCompleted(self, boardId, kanbanId);
                        // Checked a second time because the delegate may have destroyed the window
                        // in the call just before.
                        if (self) self->onCancelButton();
                      });
}

// The window does not close itself: the delegate does it, and without one this does nothing.
void CardCopyViewController::onCancelButton() {
  if (delegate_) delegate_->cardCopyVCClose();
}

void CardCopyViewController::setPartEnabled(Part part, bool enabled) {
  checkButtons_[part]->setEnabled(enabled);
  checkButtons_[part]->setChecked(enabled);
  QFont font = partLabels_[part]->font();
  font.setStrikeOut(!enabled);
  partLabels_[part]->setFont(font);
  // setChecked signals only a real change, so the picture is refreshed here without relying on
  // toggled.
  updateCheckImage(part);
}

void CardCopyViewController::updateCheckImage(Part part) {
  QPushButton* box = checkButtons_[part];
  // The button has no border or background of its own, so this picture alone shows whether the
  // part is ticked.
  const QString name = box->isChecked() ? kCheckOnImage : kCheckOffImage;
  QPixmap pixmap = StyleUtil::getPixmapByName(name, kCheckSide);
  box->setIcon(QIcon(pixmap));
}

void CardCopyViewController::updateDoneButton() {
  // Records without an id count as no target, because the request is built from both ids. Every
  // change of either target has to end here.
  doneButton_->setEnabled(targetKanbanData_ && targetKanbanData_->kanbanId && targetBoard_ && targetBoard_->boardId);
}
