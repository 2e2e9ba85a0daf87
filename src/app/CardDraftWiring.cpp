#include "app/CardDraftWiring.h"

#include <QPointer>
#include <QTextCursor>
#include <optional>

#include "core/kanban/CardDraft.h"
#include "core/session/LoginManager.h"
#include "ui/foundation/IMTextView.h"
#include "ui/kanban/BoardCardView.h"
#include "ui/kanban/BoardCardViewHooks.h"
#include "ui/kanban/CardCommentMention.h"
#include "ui/kanban/CardMainCellView.h"

namespace app {
namespace {

// The shown card's place in the signed-in account's drafts; none without a kanban and a card.
std::optional<carddraft::CardKey> keyOf(const BoardCardView& view) {
  const KanbanDataPtr& kanban = view.kanban();
  const CardDataPtr& card = view.card();
  if (!kanban || !kanban->kanbanId || !card || !card->cardId) return std::nullopt;
  const QString account = LoginManager::instance().loginAccountName();
  if (account.isEmpty()) return std::nullopt;
  return carddraft::CardKey{account, *kanban->kanbanId, *card->cardId};
}

bool sameCard(const carddraft::CardKey& a, const std::optional<carddraft::CardKey>& b) {
  return b && a.account == b->account && a.kanbanId == b->kanbanId && a.cardId == b->cardId;
}

}  // namespace

void restoreCardDraft(BoardCardView& view, const QString& type, const QString& todoId, const QString& text) {
  if (text.isEmpty()) return;
  if (type == carddraft::kComment) {
    // The card is shown again after every change of it; what was typed since is kept.
    if (!view.commentTextView->toPlainText().isEmpty()) return;
    view.commentTextView->setPlainText(text);
    view.commentTextView->moveCursor(QTextCursor::End);
    return;
  }
  CardMainCellView* cell = view.mainCell();
  if (!cell) return;
  // The cell puts a title or description draft into its editor with its limits and links.
  if (type == carddraft::kTitle || type == carddraft::kDesc) {
    cell->changeValue(type, todoId, text);
  } else if (type == carddraft::kTodo) {
    cell->changeTodoDraft(todoId, text);
  }
}

void installCardDraftsAndMentions() {
  auto& hooks = boardCardViewHooks();
  hooks.saveDraftByType = [](BoardCardView& view, const QString& type, const QString& todoId, const QString& value) {
    if (const auto key = keyOf(view)) carddraft::save(*key, carddraft::fieldKey(type, todoId), value);
  };
  hooks.checkDraft = [](BoardCardView& view, const QString& type, const QString& todoId) {
    const bool known = type == carddraft::kTitle || type == carddraft::kDesc || type == carddraft::kComment ||
                       (type == carddraft::kTodo && !todoId.isEmpty());
    const auto key = keyOf(view);
    if (!known || !key) return;
    QPointer<BoardCardView> weak(&view);
    carddraft::read(*key, carddraft::fieldKey(type, todoId), [weak, key = *key, type, todoId](const QString& text) {
      // The answer is for the card it was asked for.
      if (weak && sameCard(key, keyOf(*weak))) restoreCardDraft(*weak, type, todoId, text);
    });
  };
  hooks.commentSelectionChanged = [](BoardCardView& view) {
    CardCommentMention::of(view)->textViewDidChangeSelection();
  };
}

}  // namespace app
