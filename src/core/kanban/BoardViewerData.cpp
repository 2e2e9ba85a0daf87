#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/kanban/KanbanData.h"
#include "core/kanban/KanbanJson.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"

namespace {
// Longest account name the contact table takes from a peer.
constexpr qsizetype kMaxContactNameLength = 60;
}  // namespace

bool BoardViewerData::acceptsUserName(const QString& name) {
  // The checks names from messages pass before they reach the contact table; the custom-id form
  // of the auto-add would otherwise take almost any text.
  if (name.isEmpty() || name.size() > kMaxContactNameLength) return false;
  if (name.contains(QLatin1Char(' ')) || name.startsWith(QStringLiteral("anonymous")) ||
      name == QStringLiteral("system"))
    return false;
  return !MiscUtil::accountNamePreCheck(name);
}

BoardViewerDataPtr BoardViewerData::initWithData(const QJsonObject& data) {
  auto viewer = std::make_shared<BoardViewerData>();
  viewer->userId = kanban::json::integer(data, "userId");
  viewer->userName = kanban::json::text(data, "userName");
  if (data.contains(QStringLiteral("customId"))) viewer->customId = kanban::json::text(data, "customId");
  // Viewers never carry the edit right, whatever the entry says.
  viewer->editAuth = 0;

  LoginManager& login = LoginManager::instance();
  const QString loginName = login.loginAccountName();
  if (loginName.isEmpty()) return viewer;
  if (viewer->userName == loginName) {
    // The signed-in user has no contact row of their own: an in-memory one, never stored.
    auto self = std::make_shared<Contact>();
    self->accountName = loginName;
    self->displayName = login.loginDisplayName();
    self->setSearchKey(self->displayName);
    self->userId = login.user_id();
    AccountPreferenceManager& preferences = AccountPreferenceManager::instance();
    self->photoKey = preferences.getPhotoKeyByAccountName(viewer->userName);
    self->customID = preferences.getCustomID(viewer->userName);
    viewer->contact = self;
    return viewer;
  }
  if (!acceptsUserName(viewer->userName)) {
    DLogDebug("%s viewer name refused: %@", "BoardViewerData", viewer->userName);
    return viewer;
  }
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(loginName);
  if (!queue) return viewer;
  ContactPtr contact;
  queue->inDatabase([&](database::Connection& db) {
    Contact::autoAddContact(viewer->userName, viewer->userId, viewer->customId, db);
    contact = Contact::readByAccountName(viewer->userName, db);
  });
  viewer->contact = contact;
  return viewer;
}
