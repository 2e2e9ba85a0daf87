#pragma once
// Work of the card view that comes with the per-field drafts: saving a field's draft for the
// shown card and putting a saved draft back. Filled once at start; an unset hook does nothing
// (no draft is kept or restored). GUI thread only.
#include <QString>
#include <functional>

#include "ui/foundation/HookSlot.h"

class BoardCardView;

struct BoardCardViewHooks {
  // type "comment", "title", "desc" or "todo"; todoId the item id as decimal text, null when none.
  std::function<void(BoardCardView& view, const QString& type, const QString& todoId, const QString& value)>
      saveDraftByType;
  std::function<void(BoardCardView& view, const QString& type, const QString& todoId)> checkDraft;
};

inline BoardCardViewHooks& boardCardViewHooks() {
  return uihooks::slot<BoardCardViewHooks>();
}
