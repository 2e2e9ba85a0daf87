/*
 * Loads a kanban's labels and keeps one mixed list of chosen labels and persons, from which search
 * criteria are built. The kanban id must be set before a load. The reply is parsed where it
 * arrives, then a queued task takes the result to publishTags or the error callback. Both toggles
 * edit the same list, telling entries apart by variant type, and criteria() splits it again
 * through tagsIn and contactsIn.
 */
#include "core/kanban/BoardSearchViewModel.h"

#include <QJsonArray>
#include <QPointer>

#include "core/api/ApiTypes.h"
#include "core/api/calls/BoardCalls.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Numbers.h"

BoardSearchViewModel::BoardSearchViewModel(QObject* parent) : DNMRBaseModel(parent) {}

BoardSearchViewModel::~BoardSearchViewModel() = default;

QList<BoardTagPtr> BoardSearchViewModel::tagsIn(const QList<BoardSearchItem>& items) {
  QList<BoardTagPtr> tags;
  for (const BoardSearchItem& item : items)
    if (const BoardTagPtr* tag = std::get_if<BoardTagPtr>(&item); tag && *tag) tags.append(*tag);
  return tags;
}

QList<ContactPtr> BoardSearchViewModel::contactsIn(const QList<BoardSearchItem>& items) {
  QList<ContactPtr> contacts;
  for (const BoardSearchItem& item : items)
    if (const ContactPtr* contact = std::get_if<ContactPtr>(&item); contact && *contact) contacts.append(*contact);
  return contacts;
}

void BoardSearchViewModel::getKanbanTagsFromServer() {
  LoginManager& login = LoginManager::instance();
  const qint64 userId = login.user_id();
  const QString token = login.token();
  const QString userName = login.loginAccountName();
  if (userId <= 0 || token.isEmpty() || userName.isEmpty() || !kanbanId_) return;
  api::BoardCalls::instance().board_getKanbanTagsWithUserID(
      QVariant(userId), userName, token, kanbanId_,
      [model = QPointer<BoardSearchViewModel>(this)](const api::ReplyData& data, const api::HttpResponse&,
                                                     const std::optional<platform::Error>& error) {
        // Read here; the model is only touched on the GUI thread, where it may have gone meanwhile.
        const auto onGui = [model](std::function<void(BoardSearchViewModel&)> task) {
          platform::DispatchQueue::main()->async([model, task = std::move(task)] {
            if (model) task(*model);
          });
        };
        if (error) {
          onGui([error = *error](BoardSearchViewModel& m) { m.showErrorWithErrorObject(error); });
          return;
        }
        if (!data.isObject()) return;
        const QJsonValue status = data.object().value(QStringLiteral("status"));
        // This test comes before the comparison with 1, so a reply whose status is missing or not
        // a number ends silently instead of being shown as an error.
        if (!platform::isNumber(status.toVariant())) return;
        if (api::replyStatus(data.json) != 1) {
          // The error object here wraps the status value from the reply, whereas the branch for a
          // failed request passes a platform::Error. An error callback has to cope with both.
          onGui([status](BoardSearchViewModel& m) { m.showErrorWithErrorObject(QVariant::fromValue(status)); });
          return;
        }
        const QJsonValue payload = data.object().value(QStringLiteral("data"));
        // An empty array passes this test and is published, which clears the labels; only a
        // missing or non-array "data" keeps the old ones.
        if (!payload.isArray()) return;
        QList<BoardTagPtr> tags;
        for (const QJsonValue& entry : payload.toArray()) {
          if (!entry.isObject()) continue;
          if (BoardTagPtr tag = BoardTag::initWithData(entry.toObject())) tags.append(tag);
        }
        onGui([tags](BoardSearchViewModel& m) { m.publishTags(tags); });
      });
}

void BoardSearchViewModel::publishTags(const QList<BoardTagPtr>& tags) {
  // Stored before the callback runs: the callback gets no argument, so the panel has to read the
  // new labels from tags().
  tags_ = tags;
  if (dataSourceNeedReload) dataSourceNeedReload();
}

void BoardSearchViewModel::toggleTag(const BoardTagPtr& tag) {
  if (!tag) return;
  // Searching from the back removes the last match and stops. With A, B, A chosen, toggling A
  // leaves A, B. The toggles add no duplicates themselves, but a list given to setSelectedArr may
  // hold some.
  for (qsizetype i = selectedArr_.size() - 1; i >= 0; --i) {
    const BoardTagPtr* chosen = std::get_if<BoardTagPtr>(&selectedArr_[i]);
    if (chosen && *chosen && (*chosen)->isEqual(*tag)) {
      selectedArr_.removeAt(i);
      return;
    }
  }
  selectedArr_.prepend(tag);
}

void BoardSearchViewModel::toggleUser(const ContactPtr& user) {
  if (!user) return;
  for (qsizetype i = selectedArr_.size() - 1; i >= 0; --i) {
    // get_if gives null for a label entry, so labels are passed over and only persons are
    // compared.
    const ContactPtr* chosen = std::get_if<ContactPtr>(&selectedArr_[i]);
    if (chosen && *chosen && (*chosen)->isEqual(*user)) {
      selectedArr_.removeAt(i);
      return;
    }
  }
  selectedArr_.prepend(user);
}

void BoardSearchViewModel::removeSelectedAt(int index) {
  if (index < 0 || index >= selectedArr_.size()) return;
  selectedArr_.removeAt(index);
}

BoardSearchCriteria BoardSearchViewModel::criteria(const QString& searchText, const QString& filterMode) const {
  BoardSearchCriteria criteria;
  // The text is not trimmed: a single space counts as a title and makes the criteria non-empty.
  if (!searchText.isEmpty()) criteria.titles.append(searchText);
  criteria.tags = tagsIn(selectedArr_);
  criteria.contacts = contactsIn(selectedArr_);
  criteria.filterMode = filterMode;
  return criteria;
}
