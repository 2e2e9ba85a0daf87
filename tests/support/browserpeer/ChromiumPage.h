#pragma once
// Debian's chromium, headless, opening one page with the fake camera and microphone, on a fresh
// profile and with no name resolved beyond loopback.
#include <QObject>
#include <QProcess>
#include <QString>
#include <QUrl>

namespace browserpeer {

class ChromiumPage : public QObject {
  Q_OBJECT
 public:
  explicit ChromiumPage(QObject* parent = nullptr);
  ~ChromiumPage() override;

  // The binary: DNMR_CHROMIUM when set, else "chromium" on the path; empty when there is none.
  static QString binary();

  // Starts the browser on `url` with its profile in `profileDir` (its output goes to
  // chromium.log there); false with the reason when it cannot be started at all.
  bool start(const QUrl& url, const QString& profileDir, QString* whyNot);
  // Asks the browser and its helpers to quit; `finished()` turns true once all have.
  void stop();
  bool finished() const;
  // Why it ended early ("exited with status 1", "crashed"), with the end of its output.
  QString endReason() const;

 private:
  QProcess process_;
  QString log_;
  bool groupAlive() const;

  qint64 group_ = 0;
  bool finished_ = true;  // until started
  bool failedToStart_ = false;
};

}  // namespace browserpeer
