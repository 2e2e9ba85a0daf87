#pragma once
// The about page shown in the about window: the program's logo and name, its version with the
// build in brackets, and whether a newer version is known. Both the login window and the main
// window open it through openAboutWindow().
#include <QPointer>
#include <QWidget>

class QLabel;
class AboutWindowController;

class AboutViewController : public QWidget {
  Q_OBJECT

 public:
  explicit AboutViewController(QWidget* parent = nullptr);

  // "msg_app_version" filled with the version, then the build in brackets: "Version 2.5.1(310)".
  static QString versionText(const QString& version, const QString& build);

  QLabel* nameLabel() const { return nameLabel_; }
  QLabel* versionLabel() const { return versionLabel_; }
  QLabel* versionTipLabel() const { return versionTipLabel_; }

 private:
  void viewDidLoad();

  QLabel* logoImageView_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QLabel* versionLabel_ = nullptr;
  QLabel* versionTipLabel_ = nullptr;
};

namespace shell {
// Brings the open about window forward, or opens a new one with the about page and remembers it
// in `window` until it closes (it is deleted then).
AboutWindowController* openAboutWindow(QPointer<AboutWindowController>& window);
}  // namespace shell
