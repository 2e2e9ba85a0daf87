#pragma once
// The model of the label window: loads one kanban's labels from the service, creates, edits and
// deletes them, and hands the window the labels in display order (BoardTagUtility). It keeps no
// copy of the labels: every successful change is followed by a full reload, and the window shows
// what that delivers.
//
// Threads: operations are called on the GUI thread. Replies arrive on the service's background
// queue, where the records are built and ordered; the list and the completions are handed to the
// GUI thread, and the loading and error callbacks go there through the base model. Replies hold
// the model weakly: one arriving after the model is gone does nothing.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/api/ApiTypes.h"
#include "core/foundation/DNMRBaseModel.h"
#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"

class BoardTagSettingModel : public DNMRBaseModel, public std::enable_shared_from_this<BoardTagSettingModel> {
  Q_OBJECT

 public:
  using Ptr = std::shared_ptr<BoardTagSettingModel>;
  using TagList = QList<BoardTagPtr>;
  using TagsBlock = std::function<void(const TagList& tags)>;
  using Completion = std::function<void(bool success)>;

  // A model living on the GUI thread (wherever it is made) and deleted there.
  static Ptr create();
  ~BoardTagSettingModel() override;

  // The kanban whose labels are managed; its kanbanId goes into every request.
  const KanbanDataPtr& kanbanData() const { return kanbanData_; }
  void setKanbanData(const KanbanDataPtr& kanban) { kanbanData_ = kanban; }
  // The card the window was opened for; held for the window, never read here.
  const CardDataPtr& cardData() const { return cardData_; }
  void setCardData(const CardDataPtr& card) { cardData_ = card; }
  // Receives every loaded list in display order (an empty one too), on the GUI thread.
  void setUpdateKanbanTags(TagsBlock block) { updateKanbanTags_ = std::move(block); }

  // Loads the labels; the ordered list goes to the update block.
  void getKanbanTagsFromServer();
  // Each sends nothing without its arguments (an empty title, no colour, no label) or without the
  // kanban id, user id or token, and then calls no completion. On success the list is loaded
  // again and the completion gets true on the GUI thread; after a failure the error is shown and
  // the completion is not called.
  void createTag(const QString& title, std::optional<int> color, Completion completion);
  // A title and colour equal to the label's (exact text, the colour as the label's getter gives
  // it) call the completion with true at once and send nothing.
  void editTag(const BoardTagPtr& tag, const QString& title, std::optional<int> color, Completion completion);
  void deleteTag(const BoardTagPtr& tag, Completion completion);

  // The same labels in display order (a new list).
  static TagList resortTagsList(const TagList& tags);

 private:
  BoardTagSettingModel();

  struct Request {
    QVariant userId;
    QString userName;
    QString token;
    qint64 kanbanId = 0;
  };
  // The signed-in account's values and the kanban id, or none when one is missing.
  std::optional<Request> request() const;
  // The reply of a create, edit or delete: loading lowered, a failure shown, success reloaded.
  api::DataCompletion changeCompletion(Completion completion);

  KanbanDataPtr kanbanData_;
  CardDataPtr cardData_;
  TagsBlock updateKanbanTags_;
};
