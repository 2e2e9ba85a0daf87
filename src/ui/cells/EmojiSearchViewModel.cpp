/*
 * Filters the catalogue by keyword substring and calls back with the matches before searchEmoji()
 * returns.
 */
#include "ui/cells/EmojiSearchViewModel.h"

void EmojiSearchViewModel::searchEmoji(const QString& text, const cells::CatalogueEmojiList& resource) const {
  cells::CatalogueEmojiList matches;
  // Canonically equivalent spellings match: both sides are compared in one normal form.
  const QString needle = text.normalized(QString::NormalizationForm_D).toLower();
  if (!needle.isEmpty()) {
    for (const cells::CatalogueEmoji& entry : resource) {
      // An entry without a keyword list can never match.
      if (!entry.keywords) continue;
      for (const QString& keyword : *entry.keywords) {
        if (keyword.normalized(QString::NormalizationForm_D).toLower().contains(needle)) {
          matches.append(entry);
          // One hit is enough; reading on could append the same entry twice.
          break;
        }
      }
    }
  }
  if (onSearchEmojiEnd) onSearchEmojiEnd(matches);
}
