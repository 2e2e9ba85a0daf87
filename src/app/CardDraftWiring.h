#pragma once
// The card window's comment box and detail cell meet their later work: the per-field drafts (kept
// in the account's database) and the "@" mention picker. Registered once at start on the GUI
// thread.
class BoardCardView;
class QString;

namespace app {

void installCardDraftsAndMentions();

// Puts a non-empty draft back into the field's editor of the view (what the drafts' restore does
// once the stored text has been read).
void restoreCardDraft(BoardCardView& view, const QString& type, const QString& todoId, const QString& text);

}  // namespace app
