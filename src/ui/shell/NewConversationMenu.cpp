#include "ui/shell/NewConversationMenu.h"

#include <QMenu>

#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"

namespace newconversationmenu {

namespace {

void post(const QString& name, const QVariantMap& userInfo = {}) {
  platform::NotificationCenter::defaultCenter().post(name, {}, userInfo);
}

void createGroup(const char* type) {
  post(foundation::kPopupCreateGroupNotification, {{QStringLiteral("type"), QString::fromLatin1(type)}});
}

}  // namespace

QMenu* make(QWidget* parent, const QString& objectName, bool showSecretChat) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(objectName);
  menu->addAction(foundation::localized(QStringLiteral("title_add_contact")),
                  [] { post(foundation::kPopupAddContactNotification); });
  menu->addAction(foundation::localized(QStringLiteral("title_create_group")), [] { createGroup("normal"); });
  if (showSecretChat) {
    menu->addAction(foundation::localized(QStringLiteral("Create Secret Chat")),
                    [] { post(foundation::kPopupCreateAnonymousGroupNotification); });
  }
  menu->addAction(foundation::localized(QStringLiteral("Create temporary group")), [] { createGroup("temp"); });
  return menu;
}

}  // namespace newconversationmenu
