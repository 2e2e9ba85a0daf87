// The board view's numbered requests, and the card windows asked of the main window.
#include <QVariantMap>

#include "core/foundation/NotificationNames.h"
#include "ui/kanban/BoardHomeViewController.h"
#include "ui/kanban/BoardHomeViewControllerTexts.h"

namespace {

// The parameter as the kind the request needs; null when it is another kind.
template <class T>
const T* as(const BoardHomeViewPara& para) {
  // Matches the exact type held and converts nothing. The pointer leads into the parameter itself,
  // so it must not outlive the call.
  return std::get_if<T>(&para);
}

// Null both for a parameter of another kind and for a null list pointer, so one test by the caller
// covers both.
BoardDataPtr boardOf(const BoardHomeViewPara& para) {
  const BoardDataPtr* board = as<BoardDataPtr>(para);
  return board ? *board : nullptr;
}

CardDataPtr cardOf(const BoardHomeViewPara& para) {
  const CardDataPtr* card = as<CardDataPtr>(para);
  return card ? *card : nullptr;
}

// An empty text is still a value here; only a parameter of another kind gives nullopt. Callers
// that test the optional therefore pass an empty title on.
std::optional<QString> textOf(const BoardHomeViewPara& para) {
  const QString* text = as<QString>(para);
  return text ? std::optional<QString>(*text) : std::nullopt;
}

std::optional<qint64> numberOf(const BoardHomeViewPara& para) {
  const qint64* number = as<qint64>(para);
  return number ? std::optional<qint64>(*number) : std::nullopt;
}

}  // namespace

// Sorts each request to a model call, a secondary window or a confirmation. Parameters are
// unpacked by the helpers above, and a case acts only if the ones it needs are present, so a
// mismatch ends quietly without an alert.
void BoardHomeViewController::boardHomeViewEvent(BoardHomeViewEventType event, const BoardHomeViewPara& para1,
                                                 const BoardHomeViewPara& para2) {
  // A request while a card is being created is dropped, as is one with parameters of another kind.
  if (isLoading()) return;
  switch (event) {
    case BoardHomeViewEventType::RenameBoard: {
      const BoardDataPtr board = boardOf(para1);
      const std::optional<QString> title = textOf(para2);
      if (board && title) renameBoard(board, *title);
      return;
    }
    case BoardHomeViewEventType::NewCardWindow:
      // Missing text becomes a null string, not an empty one; showNewCardWindow() tells the two
      // apart.
      if (const BoardDataPtr board = boardOf(para1)) showNewCardWindow(board, textOf(para2).value_or(QString()));
      return;
    case BoardHomeViewEventType::OpenCard:
      if (const CardDataPtr card = cardOf(para1)) showCardWindow(card->cardId);
      return;
    case BoardHomeViewEventType::LoadCards:
      if (const BoardDataPtr board = boardOf(para1)) model_->getCardInfoWithBoard(board);
      return;
    case BoardHomeViewEventType::ShowArchivedCards:
      showArchivedCards();
      return;
    case BoardHomeViewEventType::ShareKanban:
      goShareKanban(false);
      return;
    case BoardHomeViewEventType::ShowActivity:
      showActivityPanel();
      return;
    case BoardHomeViewEventType::ChangeBackground:
      showWallpaperChooser();
      return;
    case BoardHomeViewEventType::MoveCard: {
      const BoardHomeCardMoveRequest* drop = as<BoardHomeCardMoveRequest>(para1);
      // The kind may match while a pointer inside is null, so the card and both lists are checked
      // before the model gets them.
      if (drop && drop->card && drop->fromBoard && drop->toBoard)
        model_->changeCardPosition(drop->card, drop->fromBoard, drop->toBoard, drop->toIndex);
      return;
    }
    case BoardHomeViewEventType::MoveBoard: {
      const BoardDataPtr board = boardOf(para1);
      const std::optional<qint64> index = numberOf(para2);
      if (board && index) model_->changeBoardPosition(board, *index);
      return;
    }
    case BoardHomeViewEventType::LeaveKanban:
      // Leaving, like archiving below, goes through a confirm method of this class instead of
      // straight to the model.
      confirmLeave();
      return;
    case BoardHomeViewEventType::CreateBoard:
      if (const std::optional<QString> title = textOf(para1)) model_->createBoardWithTitle(*title);
      return;
    case BoardHomeViewEventType::ArchiveAllCards:
      if (const BoardDataPtr board = boardOf(para1)) confirmArchiveAll(board);
      return;
    case BoardHomeViewEventType::DeleteBoard:
      if (const BoardDataPtr board = boardOf(para1)) model_->deleteBoard(board);
      return;
    case BoardHomeViewEventType::ArchiveCard:
      if (const CardDataPtr card = cardOf(para1)) confirmArchiveCard(card);
      return;
    case BoardHomeViewEventType::SortCards: {
      const BoardDataPtr board = boardOf(para1);
      const std::optional<qint64> order = numberOf(para2);
      // Numbers travel as qint64 in the parameters, while this model call takes an int.
      if (board && order) model_->sortCardsInboardWithBoardId(board, static_cast<int>(*order));
      return;
    }
    case BoardHomeViewEventType::MoveAllCards: {
      const BoardDataPtr source = boardOf(para1);
      const BoardDataPtr target = boardOf(para2);
      if (source && target) model_->moveAllBoardCard(source, target);
      return;
    }
    case BoardHomeViewEventType::QuickCreateCard: {
      const BoardDataPtr board = boardOf(para1);
      const std::optional<QString> title = textOf(para2);
      if (board && title) model_->createCardToServer(*title, board);
      return;
    }
    case BoardHomeViewEventType::CopyCard: {
      const CardDataPtr card = cardOf(para1);
      // For this request the list comes second, after the card.
      const BoardDataPtr board = boardOf(para2);
      if (card && board) showCardCopy(card, board);
      return;
    }
    case BoardHomeViewEventType::SearchOpened:
      model_->getKanbanTagsFromServer();
      model_->startSearch();
      return;
    case BoardHomeViewEventType::SearchClosed:
      // Forgetting the last reload time makes the next kanban be laid out afresh, which is needed
      // because the lists shown may be search results. It comes before endSearch(), so a reload
      // that call leads to already finds it cleared.
      live_->lastReloadTime.reset();
      model_->endSearch();
      return;
    case BoardHomeViewEventType::FilterApplied: {
      // A new filter changes which cards show, so the layout is renewed as on closing the search.
      live_->lastReloadTime.reset();
      if (const BoardSearchFilter* filter = as<BoardSearchFilter>(para1))
        model_->setFilter(filter->titles, filter->tags, filter->contacts, filter->filterMode);
      return;
    }
    case BoardHomeViewEventType::ToggleFavorite: {
      // The direction is decided by the model's kanban at the moment of the press, so the view
      // sends no state along.
      const KanbanDataPtr kanban = model_->kanban();
      if (kanban && kanban->favorite) {
        model_->deleteKanbanFromFavorite();
      } else {
        model_->addKanbanToFavorite();
      }
      return;
    }
    case BoardHomeViewEventType::ForwardCard:
      if (const CardDataPtr card = cardOf(para1)) showCardForward(card);
      return;
    // Events without a case of their own are ignored.
    default:
      return;
  }
}

// The list keeps its old title until the model reports success. Renaming "Plan" to "Done" leaves
// "Plan" in the data when it fails, so the header falls back to it by itself and nothing has to be
// undone.
void BoardHomeViewController::renameBoard(const BoardDataPtr& board, const QString& title) {
  QPointer<BoardHomeViewController> weak(this);
  model_->changeBoardName(board, title, [weak, board, title](bool success, const QString& message) {
    // The answer may come after the window is gone; then neither the data nor the view is touched.
    if (!weak) return;
    if (success) {
      board->title = title;
    } else {
      showAlert(message);
    }
    // The header leaves editing either way, showing the list's title as it now is.
    if (weak->myView_) weak->myView_->editBoardNameCallback(board);
  });
}

void BoardHomeViewController::showCardWindow(std::optional<qint64> cardId) {
  // A card window is identified by room and card together, so without either of them no request is
  // posted.
  if (roomId_.isEmpty() || !cardId) return;
  platform::NotificationCenter::defaultCenter().post(
      foundation::kShowCardNotification,
      QVariantMap{{kanbanwindow::kRoomIdKey, roomId_}, {kanbanwindow::kCardIdKey, *cardId}});
}

void BoardHomeViewController::showNewCardWindow(const BoardDataPtr& board, const QString& preText) {
  // The create flag sets this apart from showCardWindow(), which posts the same notification with
  // a card id instead.
  QVariantMap request{{kanbanwindow::kRoomIdKey, roomId_}, {kanbanwindow::kCreateNewKey, true}};
  // The list id is optional in the request: a list that has none leaves the key out, so the
  // receiver never reads a made-up id.
  if (board->boardId) request.insert(kanbanwindow::kBoardIdKey, *board->boardId);
  // Tests for null, not for empty: text the user left blank is still sent as "", while a request
  // that came without text has no such key.
  if (!preText.isNull()) request.insert(kanbanwindow::kPreTextKey, preText);
  platform::NotificationCenter::defaultCenter().post(foundation::kShowCardNotification, request);
}
