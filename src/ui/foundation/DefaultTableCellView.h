#pragma once
// The base of table cells that build their own interface. Each subclass (with Q_OBJECT) has
// its own reuse identifier, its class's simple name, and its own nib, the factory that builds
// one of its cells (the cell's constructor sets up its interface).
//
//   auto make = DefaultTableCellView::nib<SettingsRowCell>();
//   DefaultTableCellView* cell = make(parent);
//   QString id = DefaultTableCellView::cellReuseIdentifier<SettingsRowCell>();  // "SettingsRowCell"
#include <QMetaObject>
#include <QString>
#include <QWidget>
#include <functional>

class DefaultTableCellView : public QWidget {
  Q_OBJECT

 public:
  using Nib = std::function<DefaultTableCellView*(QWidget* parent)>;

  explicit DefaultTableCellView(QWidget* parent = nullptr);
  ~DefaultTableCellView() override;

  template <class Cell = DefaultTableCellView>
  static Nib nib() {
    return [](QWidget* parent) -> DefaultTableCellView* { return new Cell(parent); };
  }

  template <class Cell = DefaultTableCellView>
  static QString cellReuseIdentifier() {
    return simpleClassName(Cell::staticMetaObject);
  }

  // The class name without namespaces ("ns::Cell" gives "Cell").
  static QString simpleClassName(const QMetaObject& meta);
};
