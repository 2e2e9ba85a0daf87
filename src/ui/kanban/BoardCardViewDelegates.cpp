// What the rows of the content table ask of the view: the detail cell, the in-list row and the
// comment rows.
#include "ui/kanban/BoardCardView.h"
#include "ui/kanban/BoardCardViewHooks.h"

void BoardCardView::onCardMainCellViewTagContentViewClick(CardMainCellView* /*cell*/) {
  onTagView();
}

void BoardCardView::onCardMainCellViewDuedateEditClick(CardMainCellView* /*cell*/) {
  onExpiredView();
}

void BoardCardView::onCardMainCellViewDuedateDeleteClick(CardMainCellView* /*cell*/) {
  onClearExpiredBtn();
}

// Opening and removing an attachment are in BoardCardViewFiles.cpp.

void BoardCardView::onCardMainCellViewRenameFile(const CardFileDataPtr& file) {
  // Without a stored file there is nothing the service could rename, so a null file sends no
  // event.
  if (file) sendEvent(BoardCardUIEventRenameFile, QVariant::fromValue(file));
}

// Hands out the view's own list whichever cell asks; in edit mode setCard rebuilds it from the
// card's files, and for a new card it holds what the form has gathered.
QList<CardAttachItemPtr> BoardCardView::getCurrentPostCreateAttaches(CardMainCellView* /*cell*/) {
  return attaches_;
}

// The local id changes first, so the cover is redrawn before the service is asked. A card still
// being made has nothing to update there, so its choice stays in coverObjectId_.
void BoardCardView::setCardCover(const QString& objectId) {
  setCoverObjectId(objectId);
  if (editMode_ && delegate) delegate->setCardCoverWithApi(objectId);
}

void BoardCardView::removeCardCover() {
  setCoverObjectId(QString());
  if (editMode_ && delegate) delegate->removeCardCoverWithApi();
}

// Drafts are looked up only for an existing card, matching saveDraftByType, which stores none
// without one.
void BoardCardView::checkDraft(const QString& type, const QString& todoId) {
  if (!card_) return;
  if (const auto& check = boardCardViewHooks().checkDraft) check(*this, type, todoId);
}

void BoardCardView::checklistDidchange(const CardTodoPtr& todo, bool checked) {
  if (delegate) delegate->checklistDidchange(todo, checked);
}

void BoardCardView::deleteTodo(const CardTodoPtr& todo) {
  if (delegate) delegate->deleteTodo(todo);
}

void BoardCardView::createNewTodo(const QString& title) {
  if (delegate) delegate->createNewTodo(title);
}

void BoardCardView::editTodo(const CardTodoPtr& todo, const QString& newTitle) {
  if (delegate) delegate->editTodo(todo, newTitle);
}

void BoardCardView::setTodoPosition(const CardTodoPtr& todo, double position) {
  if (delegate) delegate->setTodoPosition(todo, position);
}

void BoardCardView::textViewReachLimit(QWidget* /*editor*/) {
  showReachLimitToast();
}

void BoardCardView::cardInListCellView_didClickSelection() {
  onPositionView();
}

void BoardCardView::deletePressed(std::optional<qint64> replyId) {
  // A comment with no id sends nothing; otherwise the event carries a plain qint64, not the
  // optional.
  if (replyId) sendEvent(BoardCardUIEventDeleteReply, QVariant::fromValue<qint64>(*replyId));
}
