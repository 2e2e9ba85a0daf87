#pragma once
// The keyboard-shortcut page of the settings window: a read-only two-column table of the
// program's shortcuts (hotkeys::hotKeyTable()) under three headings. It only lists them; the keys
// are handled where they act. GUI thread.
#include <QStringList>
#include <QWidget>

class QTableWidget;

class HotKeyViewController : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 30;
  static inline const QString kNameColumn = QStringLiteral("hotKeyNames");

  explicit HotKeyViewController(QWidget* parent = nullptr);

  QTableWidget* tableView() const { return tableView_; }
  // The shown names (looked up) and combinations, built once per page.
  const QStringList& hotKeyNames();
  const QStringList& hotKeyCommands();

 private:
  QTableWidget* tableView_ = nullptr;
  QStringList hotKeyNames_;
  QStringList hotKeyCommands_;
};
