#pragma once
// The cell of a settings-style list: a title, a second (centre) label, a link text and a
// disclosure arrow, with the pointing-hand cursor over it. The row behind it
// (SettingItemTableRowView) draws hover and selection and takes the clicks. GUI thread.
#include <QLabel>
#include <QStringList>

#include "ui/foundation/DefaultTableCellView.h"

class QHBoxLayout;

class SettingItemCellView : public DefaultTableCellView {
  Q_OBJECT

 public:
  explicit SettingItemCellView(QWidget* parent = nullptr);

  // Before the cell shows another entry: title shown, link hidden, centre label empty.
  void prepareForReuse();

  // The title's leading inset (the list uses 25 for a sub-entry, 16 otherwise).
  int leadingConstraint() const;
  void setLeadingConstraint(int points);
  // The width a list of these cells needs to show each of `titles` on one line (title inset 16,
  // no arrow), held within [minimum, maximum]; a title wider than that wraps in a word-wrapping
  // title label.
  static int columnWidthFor(const QStringList& titles, int minimum, int maximum);

  // The arrow image by name ("top" for the chosen row, "down" for the others).
  void setArrowImageName(const QString& name);
  QString arrowImageName() const { return arrowImageName_; }

  QLabel* itemLabel = nullptr;
  QLabel* centerLabel = nullptr;
  QLabel* linkLabel = nullptr;
  QLabel* arrowImageView = nullptr;

 private:
  QHBoxLayout* layout_ = nullptr;
  QString arrowImageName_;
};
