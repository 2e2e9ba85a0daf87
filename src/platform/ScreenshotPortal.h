#pragma once
// Screenshots through the desktop portal ("org.freedesktop.portal.Desktop", interface
// "org.freedesktop.portal.Screenshot" on the session bus). The portal shows its own interactive
// dialog (the user picks the screen, window or area, or cancels) and answers through a request
// object's "Response" signal; the picture is a file the portal wrote.
//
// Nothing here waits: the call and its answer are asynchronous, and completions run on the thread
// this object lives on (the GUI thread in the program), which must run an event loop.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace platform {

class ScreenshotPortal : public QObject {
  Q_OBJECT

 public:
  static constexpr char kService[] = "org.freedesktop.portal.Desktop";
  static constexpr char kPath[] = "/org/freedesktop/portal/desktop";
  static constexpr char kInterface[] = "org.freedesktop.portal.Screenshot";
  static constexpr char kRequestInterface[] = "org.freedesktop.portal.Request";
  static constexpr char kRequestPathPrefix[] = "/org/freedesktop/portal/desktop/request/";

  enum class Outcome { Taken, Cancelled, Failed };
  struct Result {
    Outcome outcome = Outcome::Failed;
    QString path;     // Taken: the local file of the picture
    QString failure;  // Failed: what went wrong, for the log (never shown as it is)
  };
  using Completion = std::function<void(const Result& result)>;

  explicit ScreenshotPortal(const QDBusConnection& connection = QDBusConnection::sessionBus(),
                            QObject* parent = nullptr);
  ~ScreenshotPortal() override;

  // Asks for an interactive, modal screenshot; the completion runs exactly once.
  void screenshot(Completion completion);

  // Whether a portal with the Screenshot interface answers on the bus. Asked once; later calls
  // get the remembered answer (at once when it is known, otherwise with the first one).
  void available(std::function<void(bool)> completion);
  // The remembered answer; nullopt while none is known.
  std::optional<bool> knownAvailable() const { return available_; }

  // The request object the portal makes for a caller's unique name and handle token: the name
  // without its leading ':' and with '.' as '_'.
  static QString requestPath(const QString& uniqueName, const QString& token);

 private Q_SLOTS:
  void onResponse(const QDBusMessage& message);

 private:
  struct Pending {
    Completion completion;
  };
  void subscribe(const QString& path);
  void unsubscribe(const QString& path);
  void finish(const QString& path, const Result& result);

  QDBusConnection connection_;
  QHash<QString, Pending> pending_;  // by request path
  quint64 nextToken_ = 0;
  std::optional<bool> available_;
  bool asking_ = false;
  QList<std::function<void(bool)>> waitingForAvailable_;
};

}  // namespace platform
