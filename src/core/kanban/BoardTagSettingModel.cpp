// BoardTagSettingModel: loading, creating, editing and deleting a kanban's labels.
#include "core/kanban/BoardTagSettingModel.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QThread>

#include "core/api/calls/BoardCalls.h"
#include "core/kanban/BoardTagSettingModelOrder.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"

namespace {

const QString kDataKey = QStringLiteral("data");
constexpr qint64 kStatusSuccess = 1;

// The reply's "status" as the error object the base model maps to a text.
QVariant statusObject(const api::ReplyData& data) {
  // A reply without a "status" key gives an undefined value, so the number from api::replyStatus
  // is passed on instead; a status that is present goes on unconverted, even when it is not a
  // number.
  const QJsonValue status = data.object().value(QStringLiteral("status"));
  return status.isUndefined() ? QVariant(api::replyStatus(data.json)) : QVariant::fromValue(status);
}

}  // namespace

BoardTagSettingModel::Ptr BoardTagSettingModel::create() {
  auto* model = new BoardTagSettingModel();
  // moveToThread can only push an object away from the thread it lives in, so this has to happen
  // here, on the creating thread, before the pointer is shared.
  if (QCoreApplication* app = QCoreApplication::instance(); app && model->thread() != app->thread())
    model->moveToThread(app->thread());
  // The last reference can be dropped on the reply queue, where the handlers lock the weak pointer
  // for a moment. A QObject should be destroyed on its own thread, so the deletion is posted
  // there; without an application there is no event loop to rely on, and the model is deleted
  // directly.
  return Ptr(model, [](BoardTagSettingModel* m) {
    if (QThread::currentThread() == m->thread() || !QCoreApplication::instance())
      delete m;
    else
      m->deleteLater();
  });
}

BoardTagSettingModel::BoardTagSettingModel() = default;
BoardTagSettingModel::~BoardTagSettingModel() = default;

std::optional<BoardTagSettingModel::Request> BoardTagSettingModel::request() const {
  LoginManager& login = LoginManager::instance();
  const qint64 userId = login.user_id();
  const QString token = login.token();
  // A user id of 0 or below counts as not signed in; the account name is passed on unchecked.
  if (userId <= 0 || token.isEmpty() || !kanbanData_ || !kanbanData_->kanbanId) return std::nullopt;
  return Request{QVariant(userId), login.loginAccountName(), token, *kanbanData_->kanbanId};
}

BoardTagSettingModel::TagList BoardTagSettingModel::resortTagsList(const TagList& tags) {
  return BoardTagUtility::resortListWithList(tags);
}

// ---------------------------------------------------------------- Loading

void BoardTagSettingModel::getKanbanTagsFromServer() {
  const std::optional<Request> r = request();
  // Returning before the loading state is raised matters: with no request sent, no reply would
  // ever lower it again.
  if (!r) return;
  notifyDataLoading(true);
  // weak_from_this gives an empty pointer unless a shared_ptr owns the model, which create() sees
  // to.
  std::weak_ptr<BoardTagSettingModel> weak = weak_from_this();
  api::BoardCalls::instance().board_getKanbanTagsWithUserID(
      r->userId, r->userName, r->token, r->kanbanId,
      [weak](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const auto self = weak.lock();
        if (!self) return;
        // Lowered before the outcome is looked at, so the two failure returns below cannot leave
        // the window busy.
        self->notifyDataLoading(false);
        if (error) {
          self->showErrorWithErrorObject(*error);
          return;
        }
        if (api::replyStatus(data.json) != kStatusSuccess) {
          self->showErrorWithErrorObject(statusObject(data));
          return;
        }
        // Records and order are pure: built here, handed over in one piece.
        TagList tags;
        for (const QJsonValue& value : data.object().value(kDataKey).toArray())
          if (value.isObject()) tags << BoardTag::initWithData(value.toObject());
        TagList ordered = resortTagsList(tags);
        // Captures the weak pointer, not `self`: a model released while this waits in the main
        // queue is not kept alive, and the list is dropped.
        platform::DispatchQueue::main()->async([weak, ordered = std::move(ordered)] {
          const auto model = weak.lock();
          if (!model || !model->updateKanbanTags_) return;
          // Called through a copy because the block may call setUpdateKanbanTags, which would
          // replace the function while it runs.
          const TagsBlock block = model->updateKanbanTags_;
          block(ordered);
        });
      });
}

// ---------------------------------------------------------------- Changes

api::DataCompletion BoardTagSettingModel::changeCompletion(Completion completion) {
  std::weak_ptr<BoardTagSettingModel> weak = weak_from_this();
  return [weak, completion = std::move(completion)](const api::ReplyData& data, const api::HttpResponse&,
                                                    const std::optional<platform::Error>& error) {
    const auto self = weak.lock();
    if (!self) return;
    self->notifyDataLoading(false);
    if (error) {
      self->showErrorWithErrorObject(*error);
      return;
    }
    if (api::replyStatus(data.json) != kStatusSuccess) {
      self->showErrorWithErrorObject(statusObject(data));
      return;
    }
    // The kanban and the account are the GUI thread's: the reload is asked from there.
    platform::DispatchQueue::main()->async([weak, completion] {
      const auto model = weak.lock();
      if (!model) return;
      // The reload is only started here; the completion does not wait for its reply and must not
      // assume that the new list has been delivered.
      model->getKanbanTagsFromServer();
      if (completion) completion(true);
    });
  };
}

void BoardTagSettingModel::createTag(const QString& title, std::optional<int> color, Completion completion) {
  if (title.isEmpty() || !color) return;
  const std::optional<Request> r = request();
  if (!r) return;
  notifyDataLoading(true);
  api::BoardCalls::instance().board_createKanbanTagWithUserID(r->userId, r->userName, r->token, r->kanbanId, title,
                                                              *color, changeCompletion(std::move(completion)));
}

void BoardTagSettingModel::editTag(const BoardTagPtr& tag, const QString& title, std::optional<int> color,
                                   Completion completion) {
  if (!tag || title.isEmpty() || !color) return;
  // Checked before request(), so an unchanged label completes even when nobody is signed in. The
  // comparison uses the displayed colour: a label storing 0 reads as 19, and choosing 19 for it
  // sends nothing.
  if (title == tag->title && tag->color() == color) {
    if (completion) completion(true);
    return;
  }
  const std::optional<Request> r = request();
  // The service call sends nothing without a label id: neither is the busy state raised.
  if (!r || !tag->tagId) return;
  notifyDataLoading(true);
  api::BoardCalls::instance().board_editKanbanTagWithUserID(r->userId, r->userName, r->token, r->kanbanId, tag->tagId,
                                                            title, *color, changeCompletion(std::move(completion)));
}

void BoardTagSettingModel::deleteTag(const BoardTagPtr& tag, Completion completion) {
  if (!tag) return;
  const std::optional<Request> r = request();
  // Nothing is removed locally; the reload started by changeCompletion brings the new list.
  if (!r || !tag->tagId) return;
  notifyDataLoading(true);
  api::BoardCalls::instance().board_deleteKanbanTagWithUserID(r->userId, r->userName, r->token, r->kanbanId, tag->tagId,
                                                              changeCompletion(std::move(completion)));
}
