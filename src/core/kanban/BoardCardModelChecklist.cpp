// The checklist items of a card, and forwarding a card into chats.
#include "core/foundation/TextKeys.h"
#include "core/kanban/BoardCardModel.h"
#include "core/kanban/BoardHomeModel.h"

#include <QPointer>

#include "core/api/calls/BoardCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/TextCut.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Numbers.h"

namespace {

// The label of editWorkQueue_, created on first use by forwardCardToSelectContact.
// prepareFilesAsync in BoardCardModelFiles.cpp creates the same member if it gets there first,
// from its own copy of this string, so the two copies have to stay equal for the queue to carry
// one name.
const QString kWorkQueueLabel = QStringLiteral("DNMR.BoardCard.work");

// A reply's status as an error object: the number the base model turns into its text.
QVariant statusObject(qint64 status) {
  return QVariant(static_cast<qlonglong>(status));
}

}  // namespace

// The field is set before the notification, so an observer that reads loadingData while being
// notified sees the new value. The checklist methods use this for both start and end;
// forwardCardToSelectContact calls notifyDataLoading alone.
void BoardCardModel::setChecklistLoading(bool loading) {
  loadingData = loading;
  notifyDataLoading(loading);
}

// Builds the reply handler shared by editTodoWithItemID and deleteTodoWithItemID. One of three
// outcomes is taken: an error, a status other than 1, or success. completion is only called with
// true; a failure shows its message and runs refused instead, so that is where a caller can take
// back a change it has already shown.
api::DataCompletion BoardCardModel::checklistChangeDone(const QPointer<BoardCardModel>& self,
                                                        std::function<void(bool)> completion,
                                                        std::function<void()> refused) {
  return [self, completion = std::move(completion), refused = std::move(refused)](
             const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
    // The model may be gone when the reply arrives. This test avoids queueing work for nothing;
    // onModelThread tests again just before the work runs.
    if (!self) return;
    onModelThread(self, [self, data, error, completion, refused] {
      if (error) {
        self->showErrorWithErrorObject(*error);
        if (refused) refused();
      } else if (const qint64 status = api::replyStatus(data.json); status != 1) {
        self->showErrorWithErrorObject(statusObject(status));
        if (refused) refused();
      } else if (completion) {
        completion(true);
      }
      // Reached from all three branches and after the callbacks, so completion and refused run
      // while loadingData is still true. createNewTodoWithTitle does it the other way round and
      // ends loading first.
      self->setChecklistLoading(false);
    });
  };
}

// A missing id or title calls refused before this method returns, while a failed reply calls it
// later on the model's thread, so a caller must be ready for both. On success the caller gets the
// new item's id, which later edits and removals of that item need.
void BoardCardModel::createNewTodoWithTitle(const QString& title, std::function<void(qint64 itemId)> completion,
                                            std::function<void()> refused) {
  setChecklistLoading(true);
  const std::optional<qint64> kanbanId = kanban ? kanban->kanbanId : std::nullopt;
  const std::optional<qint64> cardId = card ? card->cardId : std::nullopt;
  // Cut before the emptiness test below, so that the test judges the text that would really be
  // sent.
  const QString cut = foundation::cutAtCharacterBoundary(title, kChecklistItemLimit);
  if (!kanbanId || !cardId || cut.isEmpty()) {
    // The call would send nothing and never answer: refuse it here and end the loading state.
    DLogWarn("kanban checklist: a new item without its card or title");
    showError(foundation::localized(foundation::textkey::kUnknownError));
    setChecklistLoading(false);
    if (refused) refused();
    return;
  }
  QPointer<BoardCardModel> self(this);
  LoginManager& login = LoginManager::instance();
  api::BoardCalls::instance().board_createTodoForCardWithUserID(
      QVariant(login.user_id()), login.loginAccountName(), login.token(), kanbanId, cardId, cut,
      [self, completion, refused](const api::ReplyData& data, const api::HttpResponse&,
                                  const std::optional<platform::Error>& error) {
        if (!self) return;
        onModelThread(self, [self, data, error, completion, refused] {
          // Loading ends ahead of the outcome, which lets the early returns below leave without
          // ending it themselves.
          self->setChecklistLoading(false);
          if (error) {
            self->showErrorWithErrorObject(*error);
            if (refused) refused();
            return;
          }
          const qint64 status = api::replyStatus(data.json);
          if (status != 1) {
            self->showErrorWithErrorObject(statusObject(status));
            if (refused) refused();
            return;
          }
          const QJsonValue itemId = data.object().value(QStringLiteral("itemId"));
          // An itemId of 57 sent as a JSON number gives completion(57). A missing id, or the text
          // "57", is not a double, so id stays empty and completion is not handed a made-up value.
          const std::optional<qint64> id = itemId.isDouble() ? platform::checkedInt64(itemId) : std::nullopt;
          if (id && completion) completion(*id);
        });
      });
}

// The optional arguments are alternatives, not a set: title comes before checked, and checked
// before position. To change two fields of an item, call this twice. A null title means the title
// is not being changed.
void BoardCardModel::editTodoWithItemID(std::optional<qint64> itemId, const QString& title, std::optional<int> checked,
                                        std::optional<double> position, std::function<void(bool)> completion,
                                        std::function<void()> refused) {
  setChecklistLoading(true);
  const std::optional<qint64> kanbanId = kanban ? kanban->kanbanId : std::nullopt;
  const std::optional<qint64> cardId = card ? card->cardId : std::nullopt;
  // One field per call: a given title wins and goes alone.
  const QString newTitle = title.isNull() ? QString() : foundation::cutAtCharacterBoundary(title, kChecklistItemLimit);
  const bool nothingToChange = newTitle.isNull() && !checked && !position;
  // Null and empty titles differ here. A null title with checked set is a valid change; an empty
  // title is refused even when checked is set, because it was given and would leave nothing to
  // send.
  if (!kanbanId || !cardId || !itemId || nothingToChange || (!title.isNull() && newTitle.isEmpty())) {
    DLogWarn("kanban checklist: a change without its ids or a field");
    showError(foundation::localized(foundation::textkey::kUnknownError));
    setChecklistLoading(false);
    if (refused) refused();
    return;
  }
  QPointer<BoardCardModel> self(this);
  LoginManager& login = LoginManager::instance();
  // The two conditions keep the request to one field. With title "Milk", checked 1 and position
  // 2.0, only "Milk" goes out; with a null title, checked 1 goes out and position is dropped;
  // position is sent only when it stands alone.
  api::BoardCalls::instance().board_editTodoWithUserID(
      QVariant(login.user_id()), login.loginAccountName(), login.token(), kanbanId, cardId, itemId, newTitle,
      newTitle.isNull() ? checked : std::nullopt, newTitle.isNull() && !checked ? position : std::nullopt,
      checklistChangeDone(self, std::move(completion), std::move(refused)));
}

void BoardCardModel::deleteTodoWithItemID(std::optional<qint64> itemId, std::function<void(bool)> completion,
                                          std::function<void()> refused) {
  setChecklistLoading(true);
  const std::optional<qint64> kanbanId = kanban ? kanban->kanbanId : std::nullopt;
  const std::optional<qint64> cardId = card ? card->cardId : std::nullopt;
  // All three ids are needed to name the item. The refusal follows the same steps as in the other
  // checklist methods: message, loading off, then refused, all before the method returns.
  if (!kanbanId || !cardId || !itemId) {
    DLogWarn("kanban checklist: a removal without its ids");
    showError(foundation::localized(foundation::textkey::kUnknownError));
    setChecklistLoading(false);
    if (refused) refused();
    return;
  }
  QPointer<BoardCardModel> self(this);
  LoginManager& login = LoginManager::instance();
  api::BoardCalls::instance().board_deleteTodoWithUserID(
      QVariant(login.user_id()), login.loginAccountName(), login.token(), kanbanId, cardId, itemId,
      checklistChangeDone(self, std::move(completion), std::move(refused)));
}

// Maps a chat target to its message topic: a contact with account name "user1" gives
// "user/user1/MessageBox", a group with id 42 gives "chatroom/42/MessageBox". Another kind of
// target, or a null pointer, fails both casts and yields a null string, which the caller uses to
// leave it out.
QString BoardCardModel::forwardTopic(const std::shared_ptr<DNMRModelProtocol>& target) {
  if (const auto contact = std::dynamic_pointer_cast<Contact>(target))
    return QStringLiteral("user/%1/MessageBox").arg(contact->accountName);
  if (const auto group = std::dynamic_pointer_cast<GroupInfo>(target))
    return QStringLiteral("chatroom/%1/MessageBox").arg(static_cast<quint64>(group->groupId.value_or(0)));
  return QString();
}

// The same rule as the board window's forwarding.
QString BoardCardModel::forwardKanbanTitle(const QString& kanbanTitle, const QString& roomId) {
  return BoardHomeModel::forwardKanbanTitle(kanbanTitle, roomId);
}

// Sends one share request that carries the topics of all usable targets. The early returns come
// before loading starts, and they leave without a message or a call to completion.
void BoardCardModel::forwardCardToSelectContact(const QList<std::shared_ptr<DNMRModelProtocol>>& targets,
                                                std::function<void(bool)> completion) {
  if (!kanban || !card || !kanban->kanbanId || !card->cardId) return;
  QStringList topics;
  for (const auto& target : targets) {
    const QString topic = forwardTopic(target);
    if (!topic.isNull()) topics.append(topic);
  }
  if (topics.isEmpty()) return;
  notifyDataLoading(true);
  // Ids, title and room id are copied here so that the work queue does not read the model's kanban
  // and card while this thread may be changing them.
  const qint64 kanbanId = *kanban->kanbanId;
  const qint64 cardId = *card->cardId;
  const QString ownTitle = kanban->title;
  const QString roomId = kanban->roomId;
  if (!editWorkQueue_) editWorkQueue_ = platform::DispatchQueue::create(kWorkQueueLabel);
  QPointer<BoardCardModel> self(this);
  // The title may need the database and the title cache: worked out off the GUI thread.
  editWorkQueue_->async([self, kanbanId, cardId, ownTitle, roomId, topics, completion] {
    // Runs without testing self, since only copies and static functions are used. The share
    // therefore still goes out if the model has been deleted by now; only the handling of the
    // reply depends on it.
    const QString title = forwardKanbanTitle(ownTitle, roomId);
    LoginManager& login = LoginManager::instance();
    api::BoardCalls::instance().board_shareCardWithUserID(
        QVariant(login.user_id()), login.loginAccountName(), login.token(), kanbanId, cardId, topics, title,
        [self, completion](const api::ReplyData& data, const api::HttpResponse&,
                           const std::optional<platform::Error>& error) {
          if (!self) return;
          onModelThread(self, [self, data, error, completion] {
            self->notifyDataLoading(false);
            if (error) {
              self->showErrorWithErrorObject(*error);
            } else if (const qint64 status = api::replyStatus(data.json); status != 1) {
              self->showErrorWithErrorObject(statusObject(status));
            } else if (completion) {
              completion(true);
            }
          });
        });
  });
}
