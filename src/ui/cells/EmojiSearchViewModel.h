#pragma once
// The emoji picker's keyword search over the catalogue: the entries, in catalogue order and
// each once, that have a keyword whose lower-case form contains the lower-case search text.
// Names and values are not searched; an empty search text matches nothing. GUI thread.
#include <functional>

#include "ui/cells/IMFeedbackEmoji.h"

class EmojiSearchViewModel {
 public:
  // Receives the matches (an empty list when nothing matches).
  std::function<void(const cells::CatalogueEmojiList& matches)> onSearchEmojiEnd;

  void searchEmoji(const QString& text, const cells::CatalogueEmojiList& resource) const;
};
