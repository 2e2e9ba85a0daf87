/*
 * Opens a long text in its own read-only window after splitting its overlong lines into shorter
 * blocks. The added breaks become part of the view's text, so a copied selection contains them.
 */
#include "ui/cells/WholeTextViewer.h"

#include <QPlainTextEdit>

#include "ui/foundation/TextLimit.h"

// With a limit of 4, "abcdefghij" becomes "abcd", "efgh" and "ij"; a line of exactly 4 stays
// whole.
QString WholeTextViewer::inBlocks(const QString& text, int limit) {
  QString out;
  out.reserve(text.size() + text.size() / std::max(1, limit) + 1);
  qsizetype lineStart = 0;
  while (lineStart <= text.size()) {
    qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
    if (lineEnd < 0) lineEnd = text.size();
    QStringView line = QStringView(text).mid(lineStart, lineEnd - lineStart);
    while (line.size() > limit) {
      // Cut where a character ends; a character longer than the limit is taken whole.
      qsizetype take = foundation::cutAtCharacterBoundary(line.left(limit + 32).toString(), limit).size();
      // A cut of zero would leave the line unchanged and the loop without progress.
      if (take == 0) take = std::min<qsizetype>(line.size(), limit);
      out += line.left(take);
      out += QLatin1Char('\n');
      line = line.mid(take);
    }
    out += line;
    // The last line gets no break of its own; a text ending in "\n" keeps just that one.
    if (lineEnd == text.size()) break;
    out += QLatin1Char('\n');
    lineStart = lineEnd + 1;
  }
  return out;
}

QPlainTextEdit* WholeTextViewer::open(const QString& text, const QString& title) {
  auto* view = new QPlainTextEdit();
  view->setAttribute(Qt::WA_DeleteOnClose);
  view->setWindowTitle(title);
  view->setReadOnly(true);
  view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  view->setPlainText(inBlocks(text, foundation::kMessageTextLimit));
  view->resize(560, 640);
  view->show();
  return view;
}
