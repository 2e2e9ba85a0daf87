/*
 * Derives a cell's reuse identifier from its meta-object's class name.
 */
#include "ui/foundation/DefaultTableCellView.h"

DefaultTableCellView::DefaultTableCellView(QWidget* parent) : QWidget(parent) {}

DefaultTableCellView::~DefaultTableCellView() = default;

QString DefaultTableCellView::simpleClassName(const QMetaObject& meta) {
  const QString name = QString::fromLatin1(meta.className());
  const qsizetype separator = name.lastIndexOf(QStringLiteral("::"));
  // Cutting at the last separator drops nested namespaces too: "a::b::Cell" gives "Cell".
  return separator < 0 ? name : name.mid(separator + 2);
}
