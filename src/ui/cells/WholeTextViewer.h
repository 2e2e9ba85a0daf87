#pragma once
// The whole of a message text too long for its bubble, in a window of its own: a read-only plain
// text view, which lays out only the blocks in sight. A line longer than the message text limit
// is held as blocks of at most that many units (broken at character boundaries), so no single
// block of a long word or of a run of direction controls is ever laid out whole. GUI thread only.
#include <QString>

class QPlainTextEdit;

class WholeTextViewer {
 public:
  // Shows the text in a new window titled `title`, which deletes itself when closed; the view.
  static QPlainTextEdit* open(const QString& text, const QString& title);
  // The text as the view holds it: every line of more than `limit` units broken into lines of
  // at most `limit`.
  static QString inBlocks(const QString& text, int limit);
};
