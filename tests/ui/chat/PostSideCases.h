#pragma once
// The posts side list of the chat views, what the one-to-one and group views share: the panel
// with the header button and the setting, its first page with the room's pending notes, the
// new-post mark, the panel's delegate calls reaching the main window's requests, cancelling a
// pending note, the reload triggers and messages chosen in select mode becoming a post or album.
//
// The fixture signs "alice" in on the emulator ("bob" is the other account); a kind's test
// derives from it, makes its view and answers the questions below:
//   BaseMessageViewController& shownView();   the kind's view, loaded and shown with its delegate
//   ChatPostList& list();   PostListView* panel();   IMHeadView* head();
//   QString roomId();   int postUsage();   int albumUsage();
//   messageTable(), readStored(id), chatView()   the kind's message table, its read, its view
//   expectRequestTarget(request)   the main window's request names the kind's room
// tests/ui/group/PostSideKindsTest.cpp runs the cases over every kind's fixture.
#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QMenu>
#include <QTest>

#include "ApiTestSupport.h"
#include "ChatRoomActionsTestSupport.h"
#include "NetworkDrain.h"
#include "ShownToast.h"
#include "core/api/calls/PostCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/posts/PostFile.h"
#include "core/settings/InAppSettingManager.h"
#include "core/shell/FeatureControl.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/BaseMessageViewControllerDelegate.h"
#include "ui/chat/ChatPostList.h"
#include "ui/chat/IMHeadView.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/posts/PostListTableView.h"
#include "ui/posts/PostListView.h"

namespace postside {

// The main window's requests as the chat view makes them.
class RecordingDelegate : public QObject, public BaseMessageViewControllerDelegate {
 public:
  struct Request {
    QString what;  // "create", "addToAlbum", "open", "edit", "album"
    std::shared_ptr<Contact> contact;
    QVariant roomInfo;
    QString roomId;
    int usageType = -1;
    QString text;
    QVariantList medias;
    QVariantList files;
    posts::PostPtr post;
    BaseMessageViewController* vc = nullptr;
  };
  void onCreateNote(const std::shared_ptr<Contact>& contact, const QVariant& roomInfo, const QString& roomId,
                    int usageType, const QString& preSetText, const QVariantList& presetMedias,
                    const QVariantList& preSetFiles) override {
    requests.push_back({"create", contact, roomInfo, roomId, usageType, preSetText, presetMedias, preSetFiles, {}, {}});
  }
  void onAddToAlbum(const std::shared_ptr<Contact>& contact, const QVariant& roomInfo, const QString& roomId,
                    int usageType, const QVariantList& presetMedias) override {
    requests.push_back({"addToAlbum", contact, roomInfo, roomId, usageType, {}, presetMedias, {}, {}, {}});
  }
  void didPostOpen(const QVariant& post, BaseMessageViewController* vc) override { record("open", post, vc); }
  void didPostEdit(const QVariant& post, BaseMessageViewController* vc) override { record("edit", post, vc); }
  void didChooseAlbum(const QVariant& post, BaseMessageViewController* vc) override { record("album", post, vc); }
  QObject* delegateObject() override { return this; }

  std::vector<Request> requests;

 private:
  void record(const QString& what, const QVariant& post, BaseMessageViewController* vc) {
    Request r;
    r.what = what;
    r.post = post.value<posts::PostPtr>();
    r.vc = vc;
    requests.push_back(r);
  }
};

class PostSideTest : public chatlisttest::ChatListActionsTest {
 public:
  void SetUp() override {
    ChatListActionsTest::SetUp();
    if (HasFatalFailure()) return;
    InAppSettingManager::setShowPostList(true);
    own = LoginManager::instance().user_id();
    signIn(QStringLiteral("bob"));
    bobUserId = LoginManager::instance().user_id();
    signIn(QStringLiteral("alice"));
  }
  void TearDown() override {
    testsupport::drainWithNetwork();
    BundleEx::setLanguage(QStringLiteral("en"));
    ChatListActionsTest::TearDown();
  }

  // A post of `account` in the room, through the service; its note id.
  qint64 postAs(const QString& account, const QString& roomId, const QString& payload) {
    apitest::Capture capture;
    const qint64 userId = account == QStringLiteral("bob") ? bobUserId : own;
    api::PostCalls::instance().createPostWithUserID(QString::number(userId), tokenOf(account), roomId, std::nullopt,
                                                    payload, {}, std::nullopt, {}, capture.completion());
    EXPECT_TRUE(capture.wait());
    const QJsonObject reply = capture.result().data.object();
    EXPECT_EQ(api::replyStatus(reply), 1) << QJsonDocument(reply).toJson().toStdString();
    return reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("noteId")).toVariant().toLongLong();
  }
  // A pending note of the room with one file; its local id.
  qint64 addPendingNote(const QString& roomId, const QString& type) {
    const qint64 id = insert(QStringLiteral("INSERT INTO Note (type, note_action, room_id, payload, receivers) VALUES "
                                            "(?, 'create', ?, '', '')"),
                             {type, roomId});
    insert(QStringLiteral("INSERT INTO NoteFile (local_note_id, file_name, file_path, file_size, width, height) "
                          "VALUES (?, 'trip.jpg', 'note-trip.jpg', 10, 4, 3)"),
           {id});
    return id;
  }
  qint64 count(const QString& sql, const QVariantList& args) { return value(sql, args).toLongLong(); }
  // The user read the post at `readTime` (milliseconds, as the post's own time).
  void markRead(qint64 noteId, qint64 readTime) {
    insert(QStringLiteral("INSERT INTO PostRead (note_id, read_time) VALUES (?, ?)"), {noteId, readTime});
  }
  // A picture in the media folder; its file name there.
  static QString mediaPicture(const QString& name) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(0x3a, 0x7b, 0xd5));
    const QString path = DNMRMediaFileManager::getFilePathByFileName(name);
    EXPECT_FALSE(path.isEmpty());
    EXPECT_TRUE(image.save(path, "PNG"));
    return name;
  }
  static QStringList kindsOf(const QList<PostListView::Row>& rows) {
    QStringList out;
    for (const auto& row : rows) {
      if (const auto* note = std::get_if<filetransfer::CreatingNotePtr>(&row)) {
        out << QStringLiteral("note %1").arg((*note)->local_note_id);
      } else if (const auto* post = std::get_if<posts::PostPtr>(&row)) {
        out << QStringLiteral("post %1").arg((*post)->noteID.value_or(-1));
      }
    }
    return out;
  }
  static QString text(const QString& key) { return BundleEx::localizedStringForKey(key); }

  // --- Messages of bob's in the kind's own table (its table, room column and room, and where its
  // global ids start) ---
  struct MessageTable {
    const char* table;
    const char* roomColumn;
    qint64 room = 0;
    qint64 firstGlobalId = 0;
  };
  virtual MessageTable messageTable() const = 0;
  // A stored message of the kind read back by its local id.
  virtual std::shared_ptr<MessageProtocol> readStored(qint64 chatId) = 0;
  virtual BaseMessageViewController& chatView() = 0;
  qint64 store(int kind, const QJsonObject& payload) {
    ++stored;
    const MessageTable t = messageTable();
    return insert(QStringLiteral("INSERT INTO %1 (%2, msg_type, show, time, server_time, read_count, status, owner, "
                                 "msg, global_id) VALUES (?, ?, 1, ?, ?, 1, 2, 'bob', ?, ?)")
                      .arg(QLatin1String(t.table), QLatin1String(t.roomColumn)),
                  {t.room, kind, 1700000000 + 60 * stored, 1700000000 + 60 * stored,
                   QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)), t.firstGlobalId + stored});
  }
  qint64 storeText(const QString& text) { return store(0, QJsonObject{{QStringLiteral("msg"), text}}); }
  qint64 storePhoto(const QString& mediaName) {
    return store(2, QJsonObject{{QStringLiteral("image_path"), mediaName},
                                {QStringLiteral("width"), 40},
                                {QStringLiteral("height"), 30}});
  }
  // The row the shown view has for the stored message.
  ChatMessageSubject subjectOf(qint64 chatId) {
    if (ConversationSource* source = chatView().source())
      for (const IMMessageUIModelPtr& row : source->pageRows())
        if (row->tag && row->tag->chatId() == chatId) return ChatMessageSubject{row, nullptr};
    // Photo rows are built by the row items' later work, not set here: a row over the stored message.
    const std::shared_ptr<MessageProtocol> record = readStored(chatId);
    EXPECT_TRUE(record) << "message " << chatId;
    if (!record) return {};
    auto row = std::make_shared<IMMessageUIModel>(record->sender, QString(), record->time);
    row->tag = record;
    row->msgType = row->tag ? row->tag->messageType.value_or(-1) : -1;
    return ChatMessageSubject{row, nullptr};
  }

  int stored = 0;
  qint64 own = 0;
  qint64 bobUserId = 0;
  RecordingDelegate delegate;
};

// Waits until the list has answered `loads` loads.
template <class F>
bool loaded(F& f, quint64 loads) {
  return testsupport::spinUntil([&] { return f.list().loadsApplied() >= loads; }, 20000);
}

// ---- Shared cases ----

// The panel shows at load while the setting is on, as wide as 280 right of the chat; the header's
// button and the panel's back button turn the setting and the panel off; the window gives back
// and takes again the panel's width.
template <class F>
void panelFollowsTheHeaderButtonAndTheSetting(F& f) {
  BaseMessageViewController& view = f.shownView();
  PostListView* panel = f.panel();
  ASSERT_TRUE(panel);
  // Right of x = 280 the window grows by the whole width whatever the screen.
  view.window()->move(300, 40);
  ASSERT_TRUE(testsupport::spinUntil([&] { return view.window()->x() == 300; }));
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->geometry().width(), chatposts::kPanelWidth);
  EXPECT_EQ(panel->geometry().right(), view.width() - 1);
  EXPECT_LE(view.tableView()->geometry().right(), view.width() - chatposts::kPanelWidth);
  const int width = view.window()->width();

  QTest::mouseClick(f.head()->postButton(), Qt::LeftButton);
  EXPECT_FALSE(InAppSettingManager::showPostList());
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(view.window()->width(), width - chatposts::kPanelWidth);
  EXPECT_EQ(view.tableView()->geometry().width(), view.width());

  QTest::mouseClick(f.head()->postButton(), Qt::LeftButton);
  EXPECT_TRUE(InAppSettingManager::showPostList());
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(view.window()->width(), width);

  Q_EMIT panel->postListViewBackButtonDidClick(panel);
  EXPECT_FALSE(InAppSettingManager::showPostList());
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(f.list().shown());
}

// The first page: the room's pending notes first, then the posts newest first; a fresh unread
// post of the other account marks the header, own posts never do; a read one does not.
template <class F>
void firstPageWithPendingNotesAndTheNewMark(F& f) {
  const QString room = f.roomId();
  const qint64 older = f.postAs(QStringLiteral("bob"), room, QStringLiteral("older"));
  const qint64 mine = f.postAs(QStringLiteral("alice"), room, QStringLiteral("mine"));
  const qint64 note = f.addPendingNote(room, chatposts::kTypePost);
  f.addPendingNote(QStringLiteral("elsewhere"), chatposts::kTypePost);
  f.shownView();
  ASSERT_TRUE(loaded(f, 1));
  const QList<PostListView::Row> rows = f.panel()->postList();
  EXPECT_EQ(F::kindsOf(rows), (QStringList{QStringLiteral("note %1").arg(note), QStringLiteral("post %1").arg(mine),
                                           QStringLiteral("post %1").arg(older)}));
  EXPECT_TRUE(f.list().haveNewPost());
  EXPECT_TRUE(f.head()->haveNewPost());
  for (const auto& row : rows) {
    if (const auto* post = std::get_if<posts::PostPtr>(&row)) {
      EXPECT_EQ((*post)->isNewPost, (*post)->noteID == older) << (*post)->noteID.value_or(-1);
    }
  }

  // Read once it was made: a reload clears the mark.
  for (const auto& row : rows) {
    if (const auto* post = std::get_if<posts::PostPtr>(&row); post && (*post)->noteID == older)
      f.markRead(older, (*post)->createTime.value_or(0));
  }
  platform::NotificationCenter::defaultCenter().post(foundation::kPostCreateOrUpdateNotification);
  ASSERT_TRUE(loaded(f, 2));
  EXPECT_FALSE(f.list().haveNewPost());
  EXPECT_FALSE(f.head()->haveNewPost());
}

// A finished pending note reloads only for a text naming this room; cancelling a pending note
// removes it and its files and lists the rest; a type switch lists pending notes of that type only
// (none of it: an empty list, the posts still shown).
template <class F>
void reloadTriggersAndCancellingAPendingNote(F& f) {
  const QString room = f.roomId();
  const qint64 album = f.addPendingNote(room, chatposts::kTypeAlbum);
  const qint64 post = f.addPendingNote(room, chatposts::kTypePost);
  f.shownView();
  ASSERT_TRUE(loaded(f, 1));
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post(foundation::kCreatingNoteCompleteNotification, QStringLiteral("9999"));
  center.post(foundation::kCreatingNoteCompleteNotification, QVariant(room.toLongLong()));
  testsupport::drainWithNetwork();
  EXPECT_EQ(f.list().loadsApplied(), 1u);
  center.post(foundation::kCreatingNoteCompleteNotification, room);
  ASSERT_TRUE(loaded(f, 2));

  Q_EMIT f.panel()->postListViewDidClickCreatingNoteCell(album);
  ASSERT_TRUE(loaded(f, 3));
  EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM Note WHERE local_note_id = ?"), {album}), 0);
  EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM NoteFile WHERE local_note_id = ?"), {album}), 0);
  EXPECT_EQ(F::kindsOf(f.panel()->postList()), (QStringList{QStringLiteral("note %1").arg(post)}));

  Q_EMIT f.panel()->postListViewDidChangeType(chatposts::kTypeAlbum);
  ASSERT_TRUE(loaded(f, 4));
  EXPECT_EQ(f.list().postListType(), chatposts::kTypeAlbum);
  EXPECT_TRUE(f.panel()->postList().isEmpty());
}

// The panel's clicks reach the main window with the post and the view; the add menu's entries ask
// for the editor of a new post or album of this room.
template <class F>
void delegateCallsMakeTheMainWindowsRequests(F& f) {
  BaseMessageViewController& view = f.shownView();
  auto post = std::make_shared<posts::Post>();
  post->noteID = 77;
  Q_EMIT f.panel()->postListViewDidClickPostCell(post);
  Q_EMIT f.panel()->postListViewDidClickEditPost(post);
  Q_EMIT f.panel()->postListViewDidClickChooseAlbum(post);
  ASSERT_EQ(f.delegate.requests.size(), 3u);
  for (const auto& [i, what] : {std::pair{0, "open"}, std::pair{1, "edit"}, std::pair{2, "album"}}) {
    EXPECT_EQ(f.delegate.requests[i].what, QString::fromLatin1(what));
    EXPECT_EQ(f.delegate.requests[i].post, post);
    EXPECT_EQ(f.delegate.requests[i].vc, &view);
  }
  f.delegate.requests.clear();

  f.list().postListViewAddButtonDidClick();
  QMenu* menu = f.list().addMenu();
  ASSERT_TRUE(menu);
  QStringList titles;
  for (QAction* action : menu->actions()) titles << action->text();
  QStringList expected{F::text(chatposts::kCreatePostKey)};
  if (FeatureControl::instance().supportAlbum()) expected << F::text(chatposts::kCreateAlbumKey);
  EXPECT_EQ(titles, expected);
  menu->actions().first()->trigger();
  menu->close();
  f.list().onCreateAlbumButton();
  ASSERT_EQ(f.delegate.requests.size(), 2u);
  for (const auto& [i, usage] : {std::pair{0, f.postUsage()}, std::pair{1, f.albumUsage()}}) {
    const auto& r = f.delegate.requests[i];
    EXPECT_EQ(r.what, QStringLiteral("create"));
    EXPECT_EQ(r.roomId, f.roomId());
    EXPECT_EQ(r.usageType, usage);
    EXPECT_TRUE(r.roomInfo.isValid());
    EXPECT_TRUE(r.text.isEmpty() && r.medias.isEmpty() && r.files.isEmpty());
  }
}

// A view first shown in a narrow window with the panel open: the window grows, the first page
// lists the card, and a click on the card (a real mouse click) opens the post.
template <class F>
void aCardClickedInAWindowThatGrewOpensThePost(F& f) {
  InAppSettingManager::setShowPostList(true);
  const qint64 noteId = f.postAs(QStringLiteral("bob"), f.roomId(), QStringLiteral("a card to open"));
  BaseMessageViewController& view = f.shownView(QSize(chatposts::kMinChatWidth, 500));
  ASSERT_TRUE(loaded(f, 1));
  ASSERT_TRUE(testsupport::spinUntil([&] { return view.width() > chatposts::kMinChatWidth; }));
  PostListTableView* table = f.panel()->tableView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return table->isVisible() && table->rowRect(0).height() > 0; }));
  const QPoint middle = table->rowRect(0).center();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, middle);
  ASSERT_EQ(f.delegate.requests.size(), 1u);
  EXPECT_EQ(f.delegate.requests[0].what, QStringLiteral("open"));
  const auto post = f.delegate.requests[0].post;
  ASSERT_TRUE(post);
  EXPECT_EQ(post->noteID, noteId);
}

// Messages chosen in select mode become the editor's text and pictures; an album takes at most
// 50 (51 tell "Over Limit", ask for nothing and leave select mode).
template <class F>
void chosenMessagesBecomeAPostOrAnAlbum(F& f) {
  const auto text = f.storeText(QStringLiteral("Lunch at noon"));
  const auto photo = f.storePhoto(F::mediaPicture(QStringLiteral("post-side-photo.png")));
  const auto file =
      f.store(MessageProtocol::kTypeFile,
              QJsonObject{{QStringLiteral("file_path"), F::mediaPicture(QStringLiteral("post-side-plan.png"))},
                          {QStringLiteral("file_name"), QStringLiteral("plan.png")}});
  BaseMessageViewController& view = f.shownView();
  f.list().addChatToPost(f.subjectOf(text));
  EXPECT_TRUE(view.messageSelecting());
  EXPECT_EQ(view.messageSelectMode, BaseMessageViewController::kSelectPost);
  ASSERT_EQ(view.selectObjects.size(), 1);
  view.selectObjects.append(f.subjectOf(photo).record());
  view.selectObjects.append(f.subjectOf(file).record());
  view.onSelectConfirmButton();
  EXPECT_FALSE(view.messageSelecting());
  EXPECT_TRUE(view.selectObjects.isEmpty());
  ASSERT_TRUE(testsupport::spinUntil([&] { return f.list().presetRequests() >= 1; }));
  ASSERT_EQ(f.delegate.requests.size(), 1u);
  const auto& r = f.delegate.requests[0];
  EXPECT_EQ(r.what, QStringLiteral("create"));
  EXPECT_EQ(r.usageType, f.postUsage());
  EXPECT_EQ(r.roomId, f.roomId());
  EXPECT_EQ(r.text, QStringLiteral("Lunch at noon\n"));
  ASSERT_EQ(r.medias.size(), 1);
  const posts::PostFilePtr media = r.medias.first().template value<posts::PostFilePtr>();
  ASSERT_TRUE(media);
  ASSERT_EQ(r.files.size(), 1);
  const QVariantMap sharedFile = r.files.first().toMap();
  EXPECT_EQ(sharedFile.value(QStringLiteral("file_name")).toString(), QStringLiteral("plan.png"));
  EXPECT_EQ(sharedFile.value(QStringLiteral("url")).toUrl(),
            QUrl::fromLocalFile(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("post-side-plan.png"))));
  f.delegate.requests.clear();

  f.list().addChatToAlbum(f.subjectOf(photo));
  EXPECT_EQ(view.messageSelectMode, BaseMessageViewController::kSelectAlbum);
  while (view.selectObjects.size() <= chatposts::kAlbumSelectLimit)
    view.selectObjects.append(f.subjectOf(photo).record());
  view.onSelectConfirmButton();
  EXPECT_EQ(showntoast::text(view), F::text(chatposts::kOverLimitKey));
  EXPECT_FALSE(view.messageSelecting());
  testsupport::drainWithNetwork();
  EXPECT_TRUE(f.delegate.requests.empty());

  f.list().addChatToAlbum(f.subjectOf(photo));
  view.onSelectConfirmButton();
  ASSERT_TRUE(testsupport::spinUntil([&] { return f.list().presetRequests() >= 2; }));
  ASSERT_EQ(f.delegate.requests.size(), 1u);
  EXPECT_EQ(f.delegate.requests[0].what, QStringLiteral("addToAlbum"));
  EXPECT_EQ(f.delegate.requests[0].medias.size(), 1);
}

}  // namespace postside
