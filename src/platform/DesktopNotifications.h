#pragma once
// Desktop notifications through the freedesktop notification service
// ("org.freedesktop.Notifications" on the session bus): one notification per call, or one per
// group (a chat), replaced in place as its messages arrive; with the default sound or asked to
// stay silent, and the user info of each notification kept until it closes, so that a click can
// be reported back with it.
//
// A group's notification counts its messages until it is clicked, closed or withdrawn; then the
// next message starts a new one. While the service has not yet answered a group's Notify with an
// id, later messages of the group wait, and only the newest goes out once the id is known, so
// that a burst never makes a second notification for the same group.
//
// Calls never wait for the service: Notify goes out asynchronously and its answer comes back on
// the thread this object lives on. When no service answers, one warning is logged and the
// notifications are simply not shown.
//
// The body is a received text, never markup of ours: a service that reads markup in bodies
// ("body-markup" among its capabilities, asked once before the first notification) gets it with
// "&", "<" and ">" escaped, so that it shows no link, image or formatting the text spells; a
// service without markup gets it as it is. The summary is plain text for every service.
#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace platform {

class DesktopNotifications : public QObject {
  Q_OBJECT

 public:
  static constexpr char kService[] = "org.freedesktop.Notifications";
  static constexpr char kPath[] = "/org/freedesktop/Notifications";
  static constexpr char kInterface[] = "org.freedesktop.Notifications";
  // The action a click on the notification's body invokes.
  static constexpr char kDefaultAction[] = "default";
  // The freedesktop sound-theme name played as the default sound.
  static constexpr char kDefaultSoundName[] = "message-new-instant";

  // Talks to the notification service on the given bus (tests pass a private one). Lives on the
  // creating thread, which must run an event loop (the GUI thread in the program).
  explicit DesktopNotifications(const QDBusConnection& connection = QDBusConnection::sessionBus(),
                                QObject* parent = nullptr);
  ~DesktopNotifications() override;

  // Shows a notification with the title as summary and the text as body; returns at once. Safe
  // from any thread. The user info comes back through activated() when the user clicks it. With
  // sound, the default sound is named; without, the service is asked to play none (a service
  // may otherwise sound its own default).
  void show(const QString& title, const QString& text, const QVariantMap& userInfo, bool sound = true);
  // The notification of `group` (a non-empty key): the first message shows `text`, each later
  // one replaces the notification, its body then `countedText` of the messages counted so far
  // (two and more; without it, `text`). A message told again under the same `message` key (an
  // undecodable one once decoded, say) replaces the body without counting twice. Safe from any
  // thread.
  using CountedText = std::function<QString(int count)>;
  void showInGroup(const QString& group, const QString& title, const QString& text, const CountedText& countedText,
                   const QVariantMap& userInfo, bool sound = true, const QString& message = {});
  // Closes the group's notification, if it shows one, and starts its count again. Safe from any
  // thread.
  void withdraw(const QString& group);
  // Withdraws every group's notification (the account they told of signed out). Safe from any
  // thread.
  void withdrawAll();

  // The text as the body of a service that reads markup: "&", "<" and ">" as entities.
  static QString escapedBody(const QString& text);

 Q_SIGNALS:
  // The user clicked a notification shown by this object.
  void activated(const QVariantMap& userInfo);

 private Q_SLOTS:
  void onActionInvoked(uint id, const QString& actionKey);
  void onNotificationClosed(uint id, uint reason);

 private:
  struct Pending {
    QString title;
    QString text;
    QVariantMap userInfo;
    bool sound = true;
    QString group;  // empty: a notification of its own
    CountedText countedText;
    QString message;  // the message it tells of; empty: counted every time
  };
  // One group's notification.
  struct Group {
    quint64 serial = 0;  // tells this notification from an earlier one of the same group
    uint id = 0;         // the service's id; 0 until its first Notify answered
    int count = 0;
    QSet<QString> messages;  // those counted
    bool inFlight = false;   // a Notify of the group awaits its answer
    bool waiting = false;    // `latest` came after that Notify went out
    Pending latest;
  };
  enum class BodyMarkup { Unknown, Asking, Read, NotRead };

  void sendNotify(const Pending& notification);
  // Asks the service for its capabilities; the notifications held meanwhile go out after.
  void askCapabilities();
  void notify(const Pending& notification);
  void sendGroup(const QString& group);
  // Notify with the body as given; the answer is filed under the group's serial when it has one.
  void sendNow(const Pending& notification, const QString& body, uint replacesId, quint64 serial);
  void takeAnswer(uint id, const QString& group, quint64 serial);
  void forgetGroupOf(uint id);
  void closeNotification(uint id);
  void withdrawNow(const QString& group);
  void warnNoService(const QString& reason);

  QDBusConnection connection_;
  QString appName_;
  QString icon_;
  QHash<uint, QVariantMap> userInfoById_;
  QHash<QString, Group> groups_;
  QHash<uint, QString> groupById_;
  // Serials of groups withdrawn while their Notify was in flight: closed once it answers.
  QList<quint64> withdrawnInFlight_;
  quint64 nextSerial_ = 1;
  bool warnedNoService_ = false;
  BodyMarkup bodyMarkup_ = BodyMarkup::Unknown;
  QList<Pending> held_;  // while the capabilities are asked, in order
};

}  // namespace platform
