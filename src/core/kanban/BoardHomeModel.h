#pragma once
// The model of one room's kanban window: the loaded kanban with its lists, the card pages of each
// list, search filters, labels and viewers, the operations on lists and cards, the background,
// sharing, leaving and forwarding. Results reach the window through numbered delegate events.
//
// Files of this class:
//   BoardHomeModel.cpp            state, events, failure texts, loading, card pages, labels,
//                                 viewers, filters, read mark, the my-kanbans refresh hook
//   BoardHomeModelLists.cpp       list and card operations, favourites
//   BoardHomeModelPosition.cpp    the position rule of moves
//   BoardHomeModelBackground.cpp  built-in and picture backgrounds, the presigned upload
//   BoardHomeModelSharing.cpp     inviting viewers, leaving, forwarding a card
//
// Threads: every operation is called on the GUI thread, and every event, completion and error
// report arrives there. Service replies come on a background queue, where the records are built
// (with their database and file reads); the results then hop to the GUI thread, holding the model
// weakly, and only there change the kanban, its lists and their cards. A view never changes
// them: it reads them on the GUI thread.
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "core/api/ApiTypes.h"
#include "core/foundation/DNMRBaseModel.h"
#include "core/kanban/CardData.h"
#include "core/kanban/KanbanAccount.h"
#include "core/kanban/KanbanData.h"
#include "core/kanban/PresignedUpload.h"
#include "core/rooms/Contact.h"

class GroupInfo;
using GroupInfoPtr = std::shared_ptr<GroupInfo>;

// The results of the model, by number.
enum class BoardHomeModelEventType : qint32 {
  KanbanLoaded = 0,        // para1 the kanban
  BoardCardsChanged = 1,   // para1 the list
  CardReloaded = 2,        // para1 the card object of the service
  CardMoved = 3,           // para1 a BoardHomeCardMove
  Unused = 4,              // never sent
  CardMovingBetween = 5,   // para1 the source list, para2 the target list
  BoardMoved = 6,          // para1 a BoardHomeBoardMove
  BoardCreated = 7,        // no parameters
  QuickCardCreated = 8,    // no parameters
  TagsLoaded = 9,          // para1 the labels
  BackgroundChanged = 10,  // para1 the picture or the built-in background number
};

// {"fromBoard", "toBoard", "toIndex"} of a card move.
struct BoardHomeCardMove {
  BoardDataPtr fromBoard;
  BoardDataPtr toBoard;
  qint64 toIndex = 0;
};

// {"kanban", "board", "toIndex"} of a list move.
struct BoardHomeBoardMove {
  KanbanDataPtr kanban;
  BoardDataPtr board;
  qint64 toIndex = 0;
};

// One parameter of an event; std::monostate when the event has none.
using BoardHomeModelPara = std::variant<std::monostate, KanbanDataPtr, BoardDataPtr, QJsonObject, BoardHomeCardMove,
                                        BoardHomeBoardMove, QList<BoardTagPtr>, QImage, qint64>;

class BoardHomeModelDelegate {
 public:
  virtual ~BoardHomeModelDelegate() = default;
  virtual void boardHomeModelEvent(BoardHomeModelEventType event, const BoardHomeModelPara& para1,
                                   const BoardHomeModelPara& para2) = 0;
  // true when a quick card creation starts, false once its reply was handled.
  virtual void creatingCard(bool creating) = 0;
};

// One file of an upload: the caller sets data and size; the upload sets key and status.
using BoardUploadFile = kanban::UploadFile;

class BoardHomeModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  using Completion = std::function<void(bool success, const QString& message)>;
  // (success, message, viewers or none when there is none, the room's own members)
  using ViewerCompletion =
      std::function<void(bool success, const QString& message, const std::optional<QList<BoardViewerDataPtr>>& viewers,
                         const QList<ContactPtr>& members)>;
  // (every file stored, the files with their keys and statuses, the failure shown or null)
  using UploadCompletion =
      std::function<void(bool stored, const QList<BoardUploadFile>& files, const QString& failure)>;
  using ForwardCompletion = std::function<void(bool success)>;
  // A chat a card is forwarded to; null entries are skipped.
  using ForwardTarget = std::variant<ContactPtr, GroupInfoPtr>;
  // Asks the my-kanbans model of the account to reload its list.
  using BoardMeRefresh = std::function<void(const QString& accountName)>;

  // A page shorter than this is a list's last.
  static constexpr int kCardPageSize = 200;
  // The keys of the favourite change's object.
  static inline const QString kFavoriteRoomIdKey = QStringLiteral("D_SHOW_KANBAN_ROOM_ID");
  static inline const QString kFavoriteIsFavoriteKey = QStringLiteral("D_SHOW_KANBAN_IS_FAVORITE");
  // "status" of a card move the service refused for the target list's state.
  static constexpr qint64 kCardMoveRefusedStatus = 504;

  explicit BoardHomeModel(QObject* parent = nullptr);
  ~BoardHomeModel() override;

  // --- State (set by the window before loading) ---
  QString roomId;
  ContactPtr person;   // the peer of a one-to-one room, when the window has it
  GroupInfoPtr group;  // the group of a group room, when the window has it
  std::weak_ptr<BoardHomeModelDelegate> delegate;

  // The loaded kanban (null before the first load); replaced whole by every load. Its `board` is
  // the model's list of lists.
  KanbanDataPtr kanban() const { return kanban_; }
  const QList<BoardViewerDataPtr>& viewers() const { return viewers_; }
  const QList<ContactPtr>& exsitMember() const { return exsitMember_; }
  bool searching() const { return searching_; }
  const std::optional<QStringList>& filterTitles() const { return filterTitles_; }
  const std::optional<QList<qint64>>& filterTagIds() const { return filterTagIds_; }
  const std::optional<QStringList>& filterUserNames() const { return filterUserNames_; }
  const QString& filterMode() const { return filterMode_; }

  // --- Loading and card pages (BoardHomeModel.cpp) ---
  void getKanbanInfoWithRoomId(const QString& roomId);
  void getKanbanTagsFromServer();
  // Fills displayTitle and mentionUsers; reads the database and the title cache (never on the
  // GUI thread).
  static void getKanbanDisplayTitle(KanbanData& kanban);
  void getCardInfoWithBoard(const BoardDataPtr& board);
  // Drops the list's cards and pages it from its start; asked while a page of the list is in
  // flight, once that page has answered (the page may predate the change being reloaded for).
  void reloadBoard(const BoardDataPtr& board);
  void reloadBoardWithBoardId(std::optional<qint64> boardId);
  void reloadCardWithCardId(std::optional<qint64> cardId);
  void getViewMember(ViewerCompletion completion);
  void setFilter(const std::optional<QStringList>& titles, const QList<BoardTagPtr>& tags,
                 const QList<ContactPtr>& contacts, const QString& filterMode);
  void startSearch();
  void endSearch();
  void removeAllCard();
  void setRead();
  void getBoardMeData();
  // The my-kanbans refresh; until one is set, getBoardMeData logs and does nothing.
  static void setBoardMeRefresh(BoardMeRefresh refresh);

  // --- Lists and cards (BoardHomeModelLists.cpp) ---
  void changeBoardName(const BoardDataPtr& board, const QString& newName, Completion completion);
  void createBoardWithTitle(const QString& title);
  void deleteBoard(const BoardDataPtr& board);
  void changeBoardPosition(const BoardDataPtr& board, qint64 toIndex);
  void changeCardPosition(const CardDataPtr& card, const BoardDataPtr& fromBoard, const BoardDataPtr& toBoard,
                          qint64 toIndex);
  void moveAllBoardCard(const BoardDataPtr& source, const BoardDataPtr& target);
  void doBoardArchiveAllCardsWithBoardId(const BoardDataPtr& board);
  void sortCardsInboardWithBoardId(const BoardDataPtr& board, std::optional<int> sortBy);
  void doArchiveCard(const CardDataPtr& card);
  void createCardToServer(const QString& title, const BoardDataPtr& board);
  void addKanbanToFavorite();
  void deleteKanbanFromFavorite();

  // The position a moved list or card is sent with: `positions` are those of the target sequence
  // before the item is taken out (absent counts as 0), `index` the place before which it goes;
  // for cards -1 means the end.
  static double positionForMove(const QList<std::optional<double>>& positions, qint64 index, bool card);

  // --- Background (BoardHomeModelBackground.cpp) ---
  void doSetBG(qint64 background, Completion completion);
  void doSetBGByImage(const QImage& image, Completion completion);
  // Stores the files through presigned forms, all at once; the completion (GUI thread) gets them
  // with their keys once every one is stored. A failure is shown (the presign call's text, or
  // "Upload fail" once every answer is in) and the completion told. Nothing for no files.
  void uploadFile(const QList<BoardUploadFile>& files, UploadCompletion completion);

  // --- Sharing and forwarding (BoardHomeModelSharing.cpp) ---
  // Invites the contacts as viewers; a contact without a user id refuses the whole invitation,
  // sends nothing and completes with a text naming it.
  void inviteMemberWithContact(const QList<ContactPtr>& contacts, bool editAuth, Completion completion);
  void leaveKanbanCompletion(Completion completion);
  void forwardCardToSelectContact(const QList<ForwardTarget>& targets, const CardDataPtr& card,
                                  ForwardCompletion completion);
  // The message topics of the chosen chats, in order.
  static QStringList forwardTopics(const QList<ForwardTarget>& targets);
  // The kanban title a forwarded card carries; reads the database and the title cache (never on
  // the GUI thread).
  static QString forwardKanbanTitle(const QString& title, const QString& roomId);

  // The standard failure texts: of a transport error, and of a refusing "status".
  static QString failureText(const platform::Error& error);
  static QString failureText(qint64 status);

 private:
  using Account = kanban::SignedInAccount;
  static Account account() { return kanban::signedInAccount(); }
  // How a call ended: a transport error, or the reply's "status" (1 is success).
  struct Outcome {
    std::optional<platform::Error> error;
    qint64 status = 0;
    bool ok() const { return !error && status == 1; }
  };
  static Outcome outcomeOf(const api::ReplyData& data, const std::optional<platform::Error>& error);
  // Shows a failure through the base model: the error's text, or the status's.
  void report(const Outcome& outcome);
  // The standard failure text of an outcome.
  static QString failureText(const Outcome& outcome);
  // Runs `task` on the GUI thread while the model exists; callable from any thread.
  static void later(const QPointer<BoardHomeModel>& model, std::function<void(BoardHomeModel&)> task);

  void send(BoardHomeModelEventType event, const BoardHomeModelPara& para1 = {}, const BoardHomeModelPara& para2 = {});
  bool holdsBoard(const BoardDataPtr& board) const;
  // Publishes a loaded kanban and starts its pages.
  void publishKanban(const KanbanDataPtr& loaded);
  void applyCardPage(const BoardDataPtr& board, const QList<CardDataPtr>& cards, int pageLength,
                     std::optional<qint64> count);
  // A list's page answered: a reload asked while it was in flight runs now.
  void pageLanded(const BoardDataPtr& board);
  // Pages a list again from its start, keeping its cards.
  void repageBoard(const BoardDataPtr& board);
  // After a successful card move: the model's lists follow it.
  void applyCardMove(const CardDataPtr& card, const BoardDataPtr& from, const BoardDataPtr& to, qint64 toIndex,
                     double position);
  void changeFavorite(bool add);
  void changeCover(const QString& key, const QImage& image, Completion completion);

  static inline const QString kData = QStringLiteral("data");

  KanbanDataPtr kanban_;
  // Favourite changes taken by the service so far: a kanban asked before the latest one carries
  // a stale favourite (GUI thread only).
  int favouriteChanges_ = 0;
  QList<BoardViewerDataPtr> viewers_;
  QList<ContactPtr> exsitMember_;
  bool searching_ = false;
  std::optional<QStringList> filterTitles_;
  std::optional<QList<qint64>> filterTagIds_;
  std::optional<QStringList> filterUserNames_;
  QList<qint64> filterUserIds_;  // the same people's user ids, which the card page sends
  QString filterMode_;
  // Lists whose reload was asked while a page of theirs was in flight.
  QSet<const BoardData*> reloadAfterPage_;
};
