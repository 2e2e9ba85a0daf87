#pragma once
// Work of the card view that comes later: the per-field drafts (saving a field's draft for the
// shown card, putting a saved draft back) and the mention picker of the comment box (run on every
// caret or selection change of the box). Filled once at start; an unset hook does nothing (no
// draft is kept or restored, no picker opens). GUI thread only.
#include <QString>
#include <functional>

#include "ui/foundation/HookSlot.h"

class BoardCardView;

struct BoardCardViewHooks {
  // type "comment", "title", "desc" or "todo"; todoId the item id as decimal text, null when none.
  std::function<void(BoardCardView& view, const QString& type, const QString& todoId, const QString& value)>
      saveDraftByType;
  std::function<void(BoardCardView& view, const QString& type, const QString& todoId)> checkDraft;
  std::function<void(BoardCardView& view)> commentSelectionChanged;
};

inline BoardCardViewHooks& boardCardViewHooks() {
  return uihooks::slot<BoardCardViewHooks>();
}
