#pragma once
// A sweep over every widget alive for outside text read as markup. A window is opened with names
// and texts of other people that look like markup and hold a marker; every label, text view, tool
// tip and row tool tip that shows the marker is then checked, whichever window or view made it:
// a label showing it is plain text, unless it is one of the few labels named below that render
// markup of the program's own, and those show the outside part escaped, as written. Read as
// markup, <img src=...> would load whatever it names (a name such as <img src=/dev/zero> reads
// without end). Views that show tool tips themselves (painted items, a tip per cell) are rested on
// too: a help event at every item of an item view and over every widget, and the tip Qt then
// shows is checked.
#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolTip>
#include <algorithm>

namespace markupsweep {

// What other people's names and texts are made of here: the marker inside tags, short enough
// that a label shows it whole.
inline constexpr char kMarker[] = "zq7";
inline QString hostile() {
  return QStringLiteral("<b>zq7</b>");
}
// What a text read as markup loses: its tags.
inline QString shownTags() {
  return QStringLiteral("<b>zq7");
}

// The labels that render markup the program builds (links, underlines), by object name. Each
// escapes the outside text it holds.
inline const QSet<QString>& ownMarkupLabels() {
  static const QSet<QString> names{
      QStringLiteral("remarkLabel"),             // a contact's profile: the add-a-note link
      QStringLiteral("contactStatusMoreLabel"),  // a contact's profile: the "more" of a long status
      QStringLiteral("alertLabel"),              // an alert's text with its links
      QStringLiteral("qtooltip_label"),          // Qt's tool tip, always read as markup: given plainToolTip
  };
  return names;
}

// What a person sees of a text shown in that format: a rich text's tags are not seen.
inline QString seen(const QString& text, Qt::TextFormat format) {
  const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
  if (!rich) return text;
  QTextDocument document;
  document.setHtml(text);
  return document.toPlainText();
}

inline QString describe(const QWidget* widget) {
  QStringList path;
  for (const QObject* at = widget; at && path.size() < 6; at = at->parent())
    path.prepend(QString::fromLatin1(at->metaObject()->className()) +
                 (at->objectName().isEmpty() ? QString() : QStringLiteral("#") + at->objectName()));
  const QString title = widget->window() ? widget->window()->windowTitle() : QString();
  return path.join(QStringLiteral(" > ")) + (title.isEmpty() ? QString() : QStringLiteral(" in \"%1\"").arg(title));
}

// How many labels and text views alive show the marker, as written or not: a window that shows
// none of the outside text it was given tells nothing.
inline int showing() {
  const QString marker = QString::fromLatin1(kMarker);
  int count = 0;
  for (const QWidget* widget : QApplication::allWidgets()) {
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && label->isVisible())
      count += label->text().contains(marker) ? 1 : 0;
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget); edit && edit->isVisible())
      count += edit->toPlainText().contains(marker) ? 1 : 0;
  }
  return count;
}

// Whether a tool tip shows the outside text read as markup (Qt reads a tip as markup whenever
// it looks like markup).
inline bool tipRead(const QString& tip) {
  return tip.contains(QString::fromLatin1(kMarker)) && !seen(tip, Qt::AutoText).contains(shownTags());
}

// Where the pointer rests on a widget: a widget with children of its own at its middle; one
// without, which may paint items with a tip each, on a grid finer than any such item.
inline QList<QPoint> restingPoints(const QWidget* widget) {
  constexpr int kStep = 12;
  const QRect area = widget->rect();
  if (!widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) return {area.center()};
  QList<QPoint> points;
  for (int y = kStep / 2; y < std::min(area.height(), 2000); y += kStep)
    for (int x = kStep / 2; x < std::min(area.width(), 2000); x += kStep) points << QPoint(x, y);
  return points;
}

// Takes down the tool tip shown, at once: a tip that is only hidden stays up a moment, and the
// next widget of the same text would seem to show it.
inline void dropShownTip() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->windowType() == Qt::ToolTip && window->objectName() == QLatin1String("qtooltip_label")) delete window;
}

// One line per widget whose tool tip, shown as the pointer rests on it or on one of its items,
// takes the outside text as markup.
inline QStringList hoverFindings() {
  QStringList found;
  const auto rest = [&](QWidget* widget, const QPoint& at, const QString& what) {
    dropShownTip();
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    if (!QToolTip::isVisible() || !tipRead(QToolTip::text())) return false;
    found << describe(widget) + what;
    return true;
  };
  QList<QPointer<QWidget>> widgets;
  for (QWidget* widget : QApplication::allWidgets())
    if (widget->isVisible() && widget->window()->windowType() != Qt::ToolTip) widgets << widget;
  for (const QPointer<QWidget>& widget : widgets) {
    if (!widget || !widget->isVisible()) continue;
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget.data()); view && view->model()) {
      const QAbstractItemModel* rows = view->model();
      QWidget* viewport = view->viewport();
      for (int row = 0; row < std::min(rows->rowCount(), 500); ++row)
        for (int column = 0; column < rows->columnCount(); ++column) {
          const QRect rect = view->visualRect(rows->index(row, column));
          if (rect.intersects(viewport->rect()))
            rest(viewport, rect.center(), QStringLiteral(": the tip shown on row %1 read as markup").arg(row));
        }
    }
    for (const QPoint& at : restingPoints(widget))
      if (!widget || rest(widget, at, QStringLiteral(": the tip shown on resting on it read as markup"))) break;
  }
  dropShownTip();
  return found;
}

// One line per place that takes the outside text as markup, among every widget alive.
inline QStringList findings() {
  const QString marker = QString::fromLatin1(kMarker);
  QStringList found;
  for (QWidget* widget : QApplication::allWidgets()) {
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && label->text().contains(marker)) {
      if (ownMarkupLabels().contains(label->objectName())) {
        if (!seen(label->text(), label->textFormat()).contains(shownTags()))
          found << describe(label) + QStringLiteral(": reads the outside text as markup");
      } else if (label->textFormat() != Qt::PlainText) {
        found << describe(label) + QStringLiteral(": a label of outside text that takes rich text");
      }
    }
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) {
      const QString text = edit->toPlainText();
      if (text.contains(marker) && !text.contains(shownTags()))
        found << describe(edit) + QStringLiteral(": a text view that read the outside text as markup");
    }
    if (tipRead(widget->toolTip())) found << describe(widget) + QStringLiteral(": a tool tip read as markup");
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget); view && view->model()) {
      const QAbstractItemModel* rows = view->model();
      for (int row = 0; row < std::min(rows->rowCount(), 500); ++row)
        if (tipRead(rows->data(rows->index(row, 0), Qt::ToolTipRole).toString()))
          found << describe(view) + QStringLiteral(": row %1's tool tip read as markup").arg(row);
    }
  }
  return found + hoverFindings();
}

}  // namespace markupsweep
