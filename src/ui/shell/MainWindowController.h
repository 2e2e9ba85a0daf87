#pragma once
// The main window: a top-level window on the window colour, titled with the program's name,
// holding one content view (the welcome pane until the main view takes its place). The content
// view is also the window's delegate. It comes back at the size and place it had last time.
#include <QPointer>
#include <QWidget>

class MainWindowController : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMinimumWidth = 952;
  static constexpr int kMinimumHeight = 743;

  // Without a content view, the welcome pane is shown.
  explicit MainWindowController(QWidget* content = nullptr, QWidget* parent = nullptr);

  // The content view controller, which the window's owner sends menu operations to.
  Q_INVOKABLE QWidget* contentViewController() const { return content_; }
  QObject* delegate() const { return content_; }
  // Replaces the content view (the old one is deleted).
  void setContentViewController(QWidget* content);

  Q_INVOKABLE void closeWindow() { close(); }

  // The main window on screen, or null; windows that open by themselves (calls) centre over it.
  static MainWindowController* shown();

 private:
  void setupUi();

  QPointer<QWidget> content_;
};
