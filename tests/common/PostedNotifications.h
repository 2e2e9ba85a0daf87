#pragma once
// Records the notifications of the given names posted while it lives: each name, its object and
// its userInfo's "msg" (empty when none).
#include <QList>
#include <QStringList>
#include <QVariant>

#include "platform/NotificationCenter.h"

namespace testsupport {

class PostedNotifications {
 public:
  explicit PostedNotifications(const QStringList& names) {
    for (const QString& name : names)
      tokens_ << platform::NotificationCenter::defaultCenter().addObserver(
          name, QVariant(), nullptr, [this, name](const platform::Notification& n) {
            entries << name;
            objects << n.object;
            msgs << n.userInfo.value(QStringLiteral("msg")).toString();
          });
  }
  ~PostedNotifications() {
    for (auto token : tokens_) platform::NotificationCenter::defaultCenter().removeObserver(token);
  }
  PostedNotifications(const PostedNotifications&) = delete;
  PostedNotifications& operator=(const PostedNotifications&) = delete;

  QStringList entries;
  QVariantList objects;
  QStringList msgs;

 private:
  QList<platform::NotificationCenter::ObserverToken> tokens_;
};

}  // namespace testsupport
