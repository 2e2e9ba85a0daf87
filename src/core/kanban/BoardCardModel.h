#pragma once
// The model behind one card window: the card's kanban and detail, its activity list, the
// operations that change the card on the service, creation and editing with attachments, the
// checklist and forwarding. Service replies arrive on a background queue; results, callbacks and
// error texts reach the window on the GUI thread, and the model's state is changed only there.
//
// Where the code lives: state and loading in BoardCardModel.cpp; the operations and the activity
// list in BoardCardModelOps.cpp; creation and editing, attachments, the checklist and forwarding
// in the files named after them.
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/api/calls/BoardCalls.h"
#include "core/foundation/DNMRBaseModel.h"
#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"
#include "core/kanban/PresignedUpload.h"
#include "core/postedit/BVPostEditModel.h"

class DNMRModelProtocol;
namespace platform {
class DispatchQueue;
}

class BoardActivityLog;
using BoardActivityLogPtr = std::shared_ptr<BoardActivityLog>;

class BoardCardModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  explicit BoardCardModel(QObject* parent = nullptr);
  ~BoardCardModel() override;

  // ---------------------------------------------------------------- State and loading
  // Callbacks, each skipped when empty; all run on the GUI thread.
  std::function<void(const KanbanDataPtr&)> updateKanbanData;                      // the kanban was loaded
  std::function<void(const CardDataPtr&, bool scrollToComment)> updateCardDetail;  // detail prepared
  std::function<void(const QList<BoardActivityLogPtr>&)> updateLog;                // the activity list changed
  std::function<void()> cardNotFound;                                              // the service has no such card
  std::function<void(bool)> creatingCard;                                          // card creation runs
  // Files are being attached to the card: true when addCardFile starts, false when it ends, on
  // the GUI thread, however it ends.
  std::function<void(bool)> attachingFiles;

  // State, read and written on the GUI thread only.
  bool loadingData = false;               // a checklist request runs; the kanban-info request waits it out
  bool haveMoreData = false;              // older activity entries can be loaded
  bool loadingActivityData = false;       // an activity request runs
  KanbanDataPtr kanban;                   // the kanban of the card's room; null until loaded or given
  CardDataPtr card;                       // the card shown; null before the first load
  QList<BoardActivityLogPtr> dataSource;  // the card's activity entries, newest first

  // Stores the card; a record other than the one held (identity, not cardId) empties dataSource.
  void setCard(const CardDataPtr& newCard);
  // Loads the kanban of a chat room; the result through updateKanbanData. Skipped while
  // loadingData is true.
  void getKanbanInfoWithRoomId(const QString& roomId);
  // Fills the kanban's displayTitle and mentionUsers (database and file reads: off the GUI thread).
  static void getKanbanDisplayTitle(KanbanData& kanban);
  // Loads one card; the result through updateCardDetail, or cardNotFound. The room id is not sent:
  // the card's room is the kanban's.
  void getCardDetailWithKanbanId(std::optional<qint64> kanbanId, std::optional<qint64> cardId, const QString& roomId,
                                 bool scrollToComment);
  // The members offered in the assignee chooser (database reads on the caller's thread).
  QList<ContactPtr> getMemberArrayByRoomID(const QString& roomId) const;
  // The "userId" of each delegate entry, in order; entries without one are skipped.
  static QList<qint64> getUserIDArrayFromDelegates(const QJsonArray& delegates);
  // The user id of each contact, in order; no list gives no result.
  static std::optional<QList<qint64>> getUserIDArrayFromDelegatesContact(
      const std::optional<QList<ContactPtr>>& contacts);

  // ---------------------------------------------------------------- Operations and activity
  // Called once on the GUI thread when a request has ended; message is empty on success.
  using OperationCompletion = std::function<void(bool success, const QString& message)>;

  // Each sends one request for the current card; a call without its ids (or without a signed-in
  // account) sends nothing and does not call the completion.
  void doArchiveCardCompletion(OperationCompletion completion);
  void doUnarchiveCardCompletion(OperationCompletion completion);
  void doDeleteCardCompletion(OperationCompletion completion);
  // The comment is sent as typed; an empty text sends nothing.
  void doReplyCardWithPayload(const QString& payload, OperationCompletion completion);
  void doDeleteCardReplyWithId(std::optional<qint64> replyId, OperationCompletion completion);
  // Moves the card to the end of another list.
  void doChangeCardBoardTo(std::optional<qint64> boardId, OperationCompletion completion);
  // The first page of the card's activity, and the page older than the last entry held.
  void getBaseLog();
  void loadMoreLog();
  // Merges log objects into dataSource (author contacts are resolved off the GUI thread; the list
  // is stored and updateLog called on it).
  void handleLogs(const QJsonArray& logs);

  // ---------------------------------------------------------------- Creation and editing
  // Length limits in UTF-16 units. The model cuts a longer title, description, checklist item
  // or attachment name before sending it, never inside a surrogate pair.
  static constexpr int kCardTitleLimit = 100;
  static constexpr int kCardDescriptionLimit = 5000;
  static constexpr int kCardCommentLimit = 5000;
  static constexpr int kChecklistItemLimit = 100;
  static constexpr int kAttachmentNameLimit = 40;

  using AttachItemPtr = std::shared_ptr<posts::PostCreateAttachItem>;
  using CreateCompletion = std::function<void(bool created)>;

  // The text by which a local picture is named as the cover before it is uploaded; the same for
  // the same picture while the program runs (three or more characters).
  static QString imageIdentityText(const QImage& image);

  // A new card in the list `boardId` of the model's kanban. Absent values: std::nullopt, a null
  // QString, an invalid QVariant; `delegates` absent sends no "delegates". Attachments are
  // uploaded first; `coverObject` may name one of their pictures by imageIdentityText(). Nothing
  // happens without a room id. creatingCard() is told true at the start and false when the
  // creation ends, also when an upload fails; `completion` gets true on the GUI thread once the
  // service created the card, and is not called on failure (the error text is shown).
  void createCardToServer(const QString& title, std::optional<int> colorNumber, const QString& payload,
                          std::optional<qint64> expire, qint64 boardId,
                          const std::optional<QList<ContactPtr>>& delegates, const QList<AttachItemPtr>& attaches,
                          const QList<qint64>& tagIds, const QString& coverObject,
                          const std::optional<QStringList>& checklist, const QVariant& needCalendarMessage,
                          CreateCompletion completion);
  // Changes the given fields of the model's card; an absent one is neither sent nor changed.
  // `payload` is the plain description (encrypted here); `selectedDelegates` the whole new set of
  // assignees, sent as the difference to the card's; `tagIds` the whole new set of labels.
  // `completion` gets the service's raw reply on the GUI thread; an edit shows no error itself.
  // A description for a kanban without a room id cannot be encrypted: the edit is refused with
  // an error object and nothing is sent.
  void editCardToServer(const QString& title, std::optional<int> colorNumber, const QString& payload,
                        std::optional<qint64> expire, const std::optional<QList<ContactPtr>>& selectedDelegates,
                        const std::optional<QList<qint64>>& tagIds, const QString& coverObject,
                        const QVariant& needCalendarMessage, api::DataCompletion completion);
  // The encrypted payload of a description for the kanban's room and the signed-in account;
  // null without a room id.
  QString encodePayload(const QString& text) const;

  // ---------------------------------------------------------------- Attachments
  using FileCompletion = std::function<void(bool done)>;

  // Uploads the files: every one gets a storage link, all are posted at once, and `completion`
  // gets the list, each with its key and status 1, on the GUI thread once every file is stored.
  // Any failure shows its text, ends the loading state and calls nothing.
  void uploadFile(const QList<kanban::UploadFile>& files,
                  std::function<void(const QList<kanban::UploadFile>& files)> completion);
  // {"objectId", "filename", "size"}: a stored file as a card names it.
  static QVariantMap createFileDict(const QString& objectId, const QString& fileName, qint64 size);
  // Attaches the items to the model's card; `completion` gets true on the GUI thread once the
  // service took them. Items whose picture or file cannot be read are skipped; with none left
  // nothing is sent and nothing is called. attachingFiles() frames the whole operation.
  void addCardFile(const QList<AttachItemPtr>& items, FileCompletion completion);
  // Removes one attachment; one without an object id is removed at once, without a request.
  void removeCardFile(const CardFileDataPtr& file, FileCompletion completion);
  // Gives one attachment the name in its fileName (cut to kAttachmentNameLimit).
  void renameCardFile(const CardFileDataPtr& file, FileCompletion completion);

  // ---------------------------------------------------------------- Checklist and forwarding
  // Each runs with loadingData() true and shows the error of a failed request. A call without the
  // ids or the title it needs is refused: nothing is sent, the error is shown and the loading
  // state ends. Completions run on the GUI thread.
  // `completion` gets the new item's id when the service returned one. `refused` runs instead
  // when the change did not happen (refused here, by the service, or the service unreachable),
  // so that a change shown at once can be taken back.
  void createNewTodoWithTitle(const QString& title, std::function<void(qint64 itemId)> completion,
                              std::function<void()> refused = {});
  // Changes one field: the title when given, else the checked flag (0 or 1), else the position.
  void editTodoWithItemID(std::optional<qint64> itemId, const QString& title, std::optional<int> checked,
                          std::optional<double> position, std::function<void(bool)> completion,
                          std::function<void()> refused = {});
  void deleteTodoWithItemID(std::optional<qint64> itemId, std::function<void(bool)> completion,
                            std::function<void()> refused = {});
  // Asks the service to post the card into the chats of the chosen contacts and groups (other
  // records are skipped); nothing happens without a kanban, a card or a target.
  void forwardCardToSelectContact(const QList<std::shared_ptr<DNMRModelProtocol>>& targets,
                                  std::function<void(bool)> completion);
  // "user/<account>/MessageBox" or "chatroom/<group id>/MessageBox"; null for any other record.
  static QString forwardTopic(const std::shared_ptr<DNMRModelProtocol>& target);
  // The kanban's title as a forward names it: its own title, else the group's name or the two
  // people's names of a one-to-one room, else the title cache's entry, else the default text.
  // Reads the account's database and the title cache: never on the GUI thread.
  static QString forwardKanbanTitle(const QString& kanbanTitle, const QString& roomId);

 private:
  // ---------------------------------------------------------------- State and loading (private)
  // What the detail takes from the kanban, copied on the GUI thread when the request is sent: the
  // kanban's record may change there while the reply is prepared.
  struct KanbanLists {
    QString roomId;
    QList<std::pair<qint64, QString>> titles;  // list id and title, in the kanban's order
  };
  // Builds the card of a detail reply with its contacts, its list title and room (database waits:
  // off the GUI thread).
  static CardDataPtr handleData(const QJsonObject& data, const std::optional<KanbanLists>& lists);
  // Stores a prepared card on the GUI thread. The activity list survives when it was filled by a
  // request sent after this detail request, for the same card.
  void publishCard(const CardDataPtr& prepared, bool scrollToComment, quint64 detailEpoch);

  quint64 detailEpoch_ = 0;      // counts the detail requests sent
  quint64 dataSourceEpoch_ = 0;  // detailEpoch_ when the request behind dataSource's entries was sent

  // ---------------------------------------------------------------- Operations (private)
  // Sends one activity page for the current card.
  void requestLog(std::optional<qint64> queryLogId);
  // Builds entries from log objects with their authors' contacts (database waits: off the GUI thread).
  static QList<BoardActivityLogPtr> buildLogs(const QJsonArray& logs);
  // Merges built entries into dataSource on the GUI thread, when they belong to the card held.
  void mergeLogs(const QList<BoardActivityLogPtr>& entries, std::optional<qint64> cardId, quint64 epoch);

  quint64 logEpochSent_ = 0;  // detailEpoch_ when the last activity request was sent

  // ---------------------------------------------------------------- Creation, attachments, checklist (private)
  // Files prepared from attachment items off the GUI thread; `coverFileName` is the upload name
  // of the last picture whose identity text equals the cover marker.
  struct PreparedFiles {
    QList<kanban::UploadFile> files;
    QString coverFileName;
  };
  static PreparedFiles prepareFiles(const QList<AttachItemPtr>& items, bool creating, const QString& coverMarker);
  // Runs prepareFiles on the work queue and hands the result to `done` on the GUI thread.
  void prepareFilesAsync(const QList<AttachItemPtr>& items, bool creating, const QString& coverMarker,
                         std::function<void(PreparedFiles)> done);
  void sendCreateRequest(const api::BoardCalls::CardCreateFields& fields, CreateCompletion completion);
  void endCreating();
  // The shared reply handling of attach, remove and rename.
  void handleFileReply(const api::ReplyData& data, const std::optional<platform::Error>& error,
                       const FileCompletion& completion);
  void setChecklistLoading(bool loading);
  // The reply of a checklist change or removal: its failure shown, else the completion; the
  // loading state ends either way.
  static api::DataCompletion checklistChangeDone(const QPointer<BoardCardModel>& self,
                                                 std::function<void(bool)> completion, std::function<void()> refused);
  // Runs `work` on the GUI thread, unless the model is gone by then. Any thread.
  static void onModelThread(const QPointer<BoardCardModel>& self, std::function<void()> work);
  std::shared_ptr<platform::DispatchQueue> editWorkQueue_;
};
