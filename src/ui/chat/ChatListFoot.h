#pragma once
// Keeps a chat view's message list clear of a bar laid over its foot (the quote and edit bar):
// while the bar shows, the list's bottom inset is the part of the list the bar covers, so the
// last row can scroll fully above it, and a list at the bottom stays at the bottom. GUI thread
// only.
class IMTableView;
class QWidget;

namespace chatlistfoot {

// Follows the bar's showing, hiding, moves and size, and the list's; once per bar.
void keepListClearOf(IMTableView& table, QWidget& bar);
// The list's height the bar covers now (0 while it is hidden).
int coveredHeight(const IMTableView& table, const QWidget& bar);

}  // namespace chatlistfoot
