#pragma once
// The main window's side of the global search: a pane over the left-hand list holding the search
// results and, while one room's messages are listed, a header with the room's name, the text and
// a back button. Made for a main window on its first search, kept for its life. GUI thread only.
class MainViewController;
class SearchViewController;

namespace globalsearchhost {

// Registers the pane with the main window (its list search fields feed it). Once, at start.
void install();
// The main window's pane's search view; null before its first search.
SearchViewController* searchViewControllerOf(MainViewController* main);
// The one-room header of the main window's pane (null before the first search).
class QWidget* searchTopContentViewOf(MainViewController* main);
// The back button of that header.
void onSearchContainBackButton(MainViewController* main);

}  // namespace globalsearchhost
