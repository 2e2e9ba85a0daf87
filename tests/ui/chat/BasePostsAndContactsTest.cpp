// The chat base's thumbnails, contacts of senders and post authors, posts named in messages and
// the shared quick-unsend rule, against the real database and the service emulator.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "PostedNotifications.h"
#include "SpecialRowsTestSupport.h"
#include "TestSupport.h"
#include "core/api/calls/PostCalls.h"
#include "core/database/DatabaseCallers.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/postmodels/BVSinglePostModel.h"
#include "core/posts/DNMRPostServicer.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Reachability.h"
#include "ui/chat/BaseMessageViewController.h"

namespace {

using testsupport::PostedNotifications;

// Builds a record in memory only; nothing here stores it. An empty globalId stands for a message
// that is still pending, and the cases below pass device 3 for a scheduled message where the
// default is 1.
ChatPtr message(const QString& sender, int kind, std::optional<qint64> globalId, std::optional<int> device = 1) {
  auto chat = std::make_shared<Chat>();
  chat->sender = sender;
  chat->messageType = kind;
  chat->global_id = globalId;
  chat->fromDevice = device;
  chat->time = 1700000000;
  return chat;
}

// The cases pin the order of the checks. The edition flag comes first, since it refuses even a
// scheduled message. The sender comes next, since bob's message from device 3 is refused. Device 3
// then allows without looking at kind or global id, so alice's kind 1 from device 3 passes. Only
// after that do the kind and the missing global id refuse.
TEST(BaseQuickUnsendRule, TheFirstRuleThatAppliesDecides) {
  const QString me = QStringLiteral("alice");
  const struct {
    const char* name;
    ChatPtr record;
    bool deleteForAllOff;
    bool allowed;
  } cases[] = {
      {"own accepted text", message(me, 0, 11), false, true},
      {"own pending text (no global id)", message(me, 0, std::nullopt), false, false},
      {"own accepted photo", message(me, 2, 12), false, true},
      {"own shared post (701 is not excluded)", message(me, 701, 13), false, true},
      {"peer's text", message(QStringLiteral("bob"), 0, 14), false, false},
      {"peer's scheduled text", message(QStringLiteral("bob"), 0, 15, 3), false, false},
      {"own scheduled text sent by the server, no global id", message(me, 0, std::nullopt, 3), false, true},
      {"own scheduled call record: device 3 decides before the kind", message(me, 1, 16, 3), false, true},
      {"edition without delete for everyone", message(me, 0, 17), true, false},
      {"edition without delete for everyone, scheduled", message(me, 0, 18, 3), true, false},
      {"a record without sender", message(QString(), 0, 19), false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BaseMessageViewController::canQuickUnsend(*c.record, me, c.deleteForAllOff), c.allowed) << c.name;
  // Calls, group notices, recalls, system rows, post notices and comments, kanban notices and
  // removed messages are never offered, accepted or not.
  for (int kind : {1, 101, 700, 702, 300, 130, 4, 903, 901, 904, 900, 902, 400})
    EXPECT_FALSE(BaseMessageViewController::canQuickUnsend(*message(me, kind, 20), me, false)) << kind;
  // With nobody signed in no sender is "me".
  EXPECT_FALSE(BaseMessageViewController::canQuickUnsend(*message(QString(), 0, 21), QString(), false));
}

// Counts every pool read and queue block, on any thread, while it lives.
class DatabaseCalls {
 public:
  // The observer holds its own copy of the shared counter, so a call that is still running on
  // another thread can count safely after this object has gone.
  DatabaseCalls() {
    database::callers::setObserverForTesting([count = count_] { ++*count; });
  }
  // This sets an empty observer and does not bring back an earlier one, so only one counter should
  // live at a time.
  ~DatabaseCalls() { database::callers::setObserverForTesting({}); }
  int count() const { return count_->load(); }

 private:
  std::shared_ptr<std::atomic<int>> count_ = std::make_shared<std::atomic<int>>(0);
};

// The main window's side: the posts it was asked to open.
class OpenedPosts : public BaseMessageViewControllerDelegate {
 public:
  // A variant that holds some other type yields a null post, which is still recorded. Tests that
  // care therefore check the entry as well as the number of entries. The record is made before
  // onOpen runs, so a callback already sees the post in opened.
  void didPostOpen(const QVariant& post, BaseMessageViewController* vc) override {
    opened << post.value<posts::PostPtr>();
    from = vc;
    if (onOpen) onOpen(opened.last());
  }
  // The window the main window opens for the post (none: nothing opens).
  std::function<void(const posts::PostPtr& post)> onOpen;
  QObject* delegateObject() override { return &owner; }
  QList<posts::PostPtr> opened;
  BaseMessageViewController* from = nullptr;
  QObject owner;
};

// The fixture gives each test a fresh view whose delegate is the recording main window. The view
// holds contacts in a cache of its own, so a new view per test also means that no contact is
// remembered from the test before.
class BasePostsAndContactsTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so it has to be asked
    // for here before going on with an engine that may not have started.
    if (HasFatalFailure()) return;
    view = std::make_unique<BaseMessageViewController>();
    view->setDelegate(&main);
  }
  void TearDown() override {
    // The view goes first, so answers still under way find no view. The drain then lets that work
    // finish while the engine is still there, and only afterwards does the base take the engine
    // down.
    view.reset();
    testsupport::drainWithNetwork();
    EngineTest::TearDown();
  }
  // A friend of alice's account.
  static void storeContact(const QString& name, const QString& shown, qint64 userId) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = name;
    contact->displayName = shown;
    contact->userId = userId;
    contact->isFriend = true;
    // A fatal assertion in a helper leaves the helper only. The calling test goes on and fails
    // later at its own checks.
    ASSERT_TRUE(contact->create());
  }
  // Asks for the contact and waits for the answer that comes later.
  std::shared_ptr<Contact> contactLater(const QString& name, std::optional<qint64> creatorID) {
    bool answered = false;
    std::shared_ptr<Contact> got;
    // getContact answers in two ways. A filled optional is the answer itself, possibly a null
    // contact, and the callback is then not used. An empty optional means that the callback will
    // bring the answer.
    const auto now = view->getContact(name, creatorID, [&](const std::shared_ptr<Contact>& c) {
      answered = true;
      got = c;
    });
    EXPECT_FALSE(now) << "answered at once";
    // A null result can mean "no such contact" or "no answer in time". This expectation tells the
    // two apart, because it fails the test in the second case.
    EXPECT_TRUE(testsupport::spinUntil([&] { return answered; }, 10000));
    return got;
  }

  // Declared before the view so that it is destroyed after it; the view keeps a pointer to this
  // delegate.
  OpenedPosts main;
  std::unique_ptr<BaseMessageViewController> view;
};

TEST_F(BasePostsAndContactsTest, QuickUnsendAsksTheSignedInAccountOfTheRowsRecord) {
  auto row = std::make_shared<IMMessageUIModel>(QStringLiteral("alice"), QString(), 1700000000.0);
  EXPECT_FALSE(view->canQuickUnsend(*row)) << "a row without record";
  row->tag = message(QStringLiteral("alice"), 0, 31);
  EXPECT_TRUE(view->canQuickUnsend(*row));
  // The model still names alice as its sender and only the record now says bob. The refusal shows
  // that the record decides.
  row->tag = message(QStringLiteral("bob"), 0, 32);
  EXPECT_FALSE(view->canQuickUnsend(*row));
}

TEST_F(BasePostsAndContactsTest, TheThumbnailCacheIsTheMediaManagersMemoryCache) {
  QImage picture(4, 4, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  view->setThumbImageToCache(picture, QStringLiteral("thumb-a.jpg"));
  // QImage compares by content, so this asks for equal pixels and not for the same image object.
  // The next line reads the same key straight from the media manager, which shows that the view
  // has no separate store.
  EXPECT_EQ(view->getImageFromThumbCache(QStringLiteral("thumb-a.jpg")), picture);
  EXPECT_EQ(DNMRMediaFileManager::instance().imageFromCacheForKey(QStringLiteral("thumb-a.jpg")), picture);
  // Nothing is stored without an image or a key; an unknown key answers none.
  view->setThumbImageToCache(QImage(), QStringLiteral("thumb-b.jpg"));
  // The empty key is tried with a valid picture and the empty picture with a valid key, so each of
  // the two conditions is tested alone.
  view->setThumbImageToCache(picture, QString());
  EXPECT_TRUE(view->getImageFromThumbCache(QStringLiteral("thumb-b.jpg")).isNull());
  EXPECT_TRUE(view->getImageFromThumbCache(QString()).isNull());
}

TEST_F(BasePostsAndContactsTest, TheOwnAccountsContactComesFromTheSignInWithoutTheDatabase) {
  AccountPreferenceManager::instance().setDisplayName(QStringLiteral("Alice A"), QStringLiteral("alice"));
  AccountPreferenceManager::instance().setPhotoKey(QStringLiteral("photo-alice"), QStringLiteral("alice"));
  // Work started by the two setters has to end here, otherwise it could be counted as database
  // calls of getContact below.
  ASSERT_TRUE(testsupport::drain());
  int completions = 0;
  // There are two levels to tell apart: the optional says whether the answer came at once, the
  // pointer inside says whether there is a contact.
  std::optional<std::shared_ptr<Contact>> own;
  {
    DatabaseCalls calls;
    own = view->getContact(QStringLiteral("alice"), std::nullopt, [&](const auto&) { ++completions; });
    // Draining while the counter still lives also catches a read that getContact might have queued
    // for later, and gives a wrongly repeated completion time to show up.
    ASSERT_TRUE(testsupport::drain());
    EXPECT_EQ(calls.count(), 0);
  }
  ASSERT_TRUE(own && *own);
  EXPECT_EQ((*own)->accountName, QStringLiteral("alice"));
  EXPECT_EQ((*own)->displayName, QStringLiteral("Alice A"));
  EXPECT_EQ((*own)->photoKey, QStringLiteral("photo-alice"));
  EXPECT_EQ((*own)->userId, LoginManager::instance().user_id());
  EXPECT_EQ(completions, 0) << "an answer given at once is not given again";
  // This check reads the database itself, which is why the counter's block is closed before it.
  EXPECT_FALSE(Contact::readByAccountName(QStringLiteral("alice"))) << "no row was made for the own account";
  // An empty name is none, at once.
  const auto none = view->getContact(QString(), std::nullopt, {});
  ASSERT_TRUE(none);
  // For the empty name the optional is filled and the pointer in it is null: answered at once,
  // with no contact.
  EXPECT_FALSE(*none);
}

TEST_F(BasePostsAndContactsTest, AStoredContactIsReadOnceAndThenAnsweredFromTheViewsCache) {
  storeContact(QStringLiteral("bob"), QStringLiteral("Bob B"), 321);
  // The id 900 differs on purpose from the stored 321, so the check below can tell which of the
  // two was kept.
  const std::shared_ptr<Contact> bob = contactLater(QStringLiteral("bob"), 900);
  ASSERT_TRUE(bob);
  EXPECT_EQ(bob->displayName, QStringLiteral("Bob B"));
  EXPECT_TRUE(bob->isFriend) << "a stored contact stays as it is";
  EXPECT_EQ(bob->userId, 321) << "the given user id does not change a stored contact";
  // Counting starts only after the first read, so zero calls below means that the second ask was
  // served from memory.
  DatabaseCalls calls;
  const auto again = view->getContact(QStringLiteral("bob"), std::nullopt, {});
  ASSERT_TRUE(again);
  // Pointers are compared, so the second ask has to give the very same object and not an equal
  // copy.
  EXPECT_EQ(*again, bob);
  EXPECT_EQ(calls.count(), 0);
}

TEST_F(BasePostsAndContactsTest, AStrangerBecomesANonFriendContactWithTheUserId) {
  EXPECT_FALSE(Contact::readByAccountName(QStringLiteral("erin")));
  // Two asks while the read runs share it and both are answered.
  std::shared_ptr<Contact> first;
  int firstAnswers = 0;
  // The first ask must come back empty, which means its read is still pending when the second ask
  // is made on the next statement.
  EXPECT_FALSE(view->getContact(QStringLiteral("erin"), 777, [&](const std::shared_ptr<Contact>& c) {
    first = c;
    ++firstAnswers;
  }));
  const std::shared_ptr<Contact> second = contactLater(QStringLiteral("erin"), 777);
  // The second ask's answer ends the wait above. The drain makes sure that the first callback has
  // run too, and that a second call of it would be seen in the count of 1.
  ASSERT_TRUE(testsupport::drain());
  ASSERT_TRUE(first && second);
  // Both callers get one shared object, which shows that a single contact was made for the two
  // asks.
  EXPECT_EQ(first, second);
  EXPECT_EQ(firstAnswers, 1);
  EXPECT_EQ(second->accountName, QStringLiteral("erin"));
  EXPECT_FALSE(second->isFriend);
  EXPECT_EQ(second->userId, 777);
  const ContactPtr stored = Contact::readByAccountName(QStringLiteral("erin"));
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->isFriend);
  EXPECT_EQ(stored->userId, 777);
  // A name the contact rules refuse gets no row and answers none.
  EXPECT_FALSE(contactLater(QStringLiteral("anonymous-7"), std::nullopt));
  // The null answer above alone would not show that the table was left untouched, so the name is
  // looked up directly as well.
  EXPECT_FALSE(Contact::readByAccountName(QStringLiteral("anonymous-7")));
}

TEST_F(BasePostsAndContactsTest, AViewGoneBeforeTheContactIsReadHearsNothing) {
  int answers = 0;
  EXPECT_FALSE(view->getContact(QStringLiteral("frank"), 778, [&](const auto&) { ++answers; }));
  // The view is destroyed before the event loop has been given a chance to deliver the answer.
  view.reset();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(answers, 0);
  // The contact was still added: the view going only drops the answer.
  EXPECT_TRUE(Contact::readByAccountName(QStringLiteral("frank")));
}

TEST_F(BasePostsAndContactsTest, APostShareCardOfAStrangerTakesTheNewContactWithTheNoticesName) {
  QList<chatspecial::PostShareItemValues> built;
  chatspecial::Services services;
  // Each call records its values and returns a new item, so a rebuilt card can be recognised by
  // its different item pointer.
  services.postShareItem = [&](const chatspecial::PostShareItemValues& values) {
    built << values;
    return std::make_shared<specialrowstest::StandInItem>();
  };
  // The services are set on the class and not on this view, so they would reach views of later
  // tests. The last line of the test sets them back to empty.
  BaseMessageViewController::setSpecialRowServices(services);
  view->senderId = QStringLiteral("alice");
  // Nobody has stored gina, so the only source of her shown name is this notice. The record's
  // sender is bob, which also shows that the card's contact is the post's author and not the
  // sender of the message.
  const QJsonObject notice{{"creator_name", "gina"}, {"creator_display_name", "Gina G"}, {"noteID", 5}};
  auto record = message(QStringLiteral("bob"), 700, 41);
  record->setText(QString::fromUtf8(QJsonDocument(notice).toJson(QJsonDocument::Compact)));
  const IMMessageUIModelPtr row = view->createPostShareMessageUIModel(record, false);
  ASSERT_TRUE(row && row->item);
  const std::shared_ptr<IMMessageItem> firstItem = row->item;
  // The first card is built at once, before any contact was read, with a contact that carries the
  // names from the notice.
  ASSERT_EQ(built.size(), 1);
  ASSERT_TRUE(built[0].contact);
  EXPECT_EQ(built[0].contact->accountName, QStringLiteral("gina"));
  EXPECT_EQ(built[0].contact->displayName, QStringLiteral("Gina G"));

  // The second build comes once the contact has been read or added. It replaces the item in the
  // same row, so the row pointer held here stays good.
  ASSERT_TRUE(testsupport::spinUntil([&] { return built.size() == 2; }, 10000));
  EXPECT_NE(row->item, firstItem) << "the card was built again";
  ASSERT_TRUE(built[1].contact);
  EXPECT_EQ(built[1].contact->accountName, QStringLiteral("gina"));
  // The new contact must still show "Gina G" after the rebuild, so the name from the notice is not
  // lost when the contact is added.
  EXPECT_EQ(built[1].contact->displayName, QStringLiteral("Gina G"));
  const ContactPtr stored = Contact::readByAccountName(QStringLiteral("gina"));
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->isFriend);
  // The next card of the author is answered from the view's cache at once.
  ASSERT_TRUE(view->createPostShareMessageUIModel(record, false));
  ASSERT_EQ(built.size(), 3);
  EXPECT_EQ(built[2].contact->displayName, QStringLiteral("Gina G"));
  // A contact answered from the cache must not cause a rebuild. After the drain the count is still
  // 3: the first card, its rebuild and this one.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(built.size(), 3);
  BaseMessageViewController::setSpecialRowServices({});
}

// ---- Opening posts ----

class BaseOpenPostTest : public BasePostsAndContactsTest {
 protected:
  void SetUp() override {
    // The servicer is installed before the base SetUp, and it is asked for only after the engine
    // has started for alice.
    DNMRPostServicer::install();
    BasePostsAndContactsTest::SetUp();
    if (HasFatalFailure()) return;
    startEngineUntilIdle(QStringLiteral("alice"));
    servicer = DNMRPostServicer::current();
    ASSERT_TRUE(servicer);
    // Start-up makes requests of its own. They are cleared so that the counts in the tests begin
    // at zero.
    emulator->clearRequests();
  }
  // A post of alice's in her room with bob; its id.
  QString storePost() {
    // The post is created through the API call and not through the servicer, so the service knows
    // it while the servicer's cache does not.
    const apitest::CallResult result = run([&](api::DataCompletion done) {
      LoginManager& login = LoginManager::instance();
      api::PostCalls::instance().createPostWithUserID(QString::number(login.user_id()), login.token(), "0",
                                                      std::nullopt, QStringLiteral("payload"), {}, std::nullopt, {},
                                                      std::move(done));
    });
    EXPECT_FALSE(result.error);
    // Going through a variant accepts an id sent as a number or as text. If a level of the reply
    // is missing the result is an empty string, which callers check before using it as an id.
    return result.data.object().value("data").toObject().value("noteId").toVariant().toString();
  }
  QJsonArray postRequests() { return emulator->requests(QStringLiteral("/message/v2/note/")); }

  DNMRPostServicer::Ptr servicer;
};

TEST_F(BaseOpenPostTest, ACachedPostOpensAtOnceWithoutARequest) {
  // This post exists in the cache alone and was never created at the service, so it can only open
  // if the cache is asked first.
  auto post = std::make_shared<posts::Post>();
  post->noteID = 4242;
  servicer->setPostToCache(post);
  PostedNotifications alerts({foundation::kPopupNormalAlertNotification});
  view->openPostDetailVC(4242);
  ASSERT_EQ(main.opened.size(), 1);
  EXPECT_EQ(main.opened.first(), post);
  EXPECT_EQ(main.from, view.get());
  // A request sent in the background would appear only after the drain, so the log is read after
  // it.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(postRequests().size(), 0);
  EXPECT_TRUE(alerts.entries.isEmpty());
}

TEST_F(BaseOpenPostTest, AFetchedPostIsCachedAndOpened) {
  const QString id = storePost();
  ASSERT_FALSE(id.isEmpty());
  ASSERT_FALSE(servicer->getPostByCache(id.toLongLong()));
  emulator->clearRequests();
  view->openPostDetailVC(id.toLongLong());
  EXPECT_TRUE(main.opened.isEmpty()) << "the fetch answers later";
  ASSERT_TRUE(testsupport::spinUntil([&] { return !main.opened.isEmpty(); }, 15000));
  ASSERT_TRUE(main.opened.first());
  EXPECT_EQ(main.opened.first()->noteID, id.toLongLong());
  // The cache has to hold the same object that was opened, so later changes to the post are seen
  // by both.
  EXPECT_EQ(servicer->getPostByCache(id.toLongLong()), main.opened.first());
  EXPECT_EQ(postRequests().size(), 1);
  // Asked again, the cache answers.
  view->openPostDetailVC(id.toLongLong());
  // The second open is checked without waiting, since a cached post reaches the delegate inside
  // the call.
  EXPECT_EQ(main.opened.size(), 2);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(postRequests().size(), 1);
}

// The post window a chat opens (its single-post model) takes the post the chat fetched: the
// service is asked for the post once, and the window shows it with its likes and comments paged.
TEST_F(BaseOpenPostTest, APostOpenedFromAChatIsFetchedOnce) {
  const QString id = storePost();
  ASSERT_FALSE(id.isEmpty());
  emulator->clearRequests();
  std::unique_ptr<posts::BVSinglePostModel> window;
  posts::PostPtr shown;
  // Plays the part of the main window: it hands the fetched post to a new window model and reloads
  // at once, inside the delegate call.
  main.onOpen = [&](const posts::PostPtr& post) {
    window = std::make_unique<posts::BVSinglePostModel>();
    window->post = post;
    window->postObjectBeChange = [&](const posts::PostPtr& changed) { shown = changed; };
    window->reloadCurrentPost();
  };
  view->openPostDetailVC(id.toLongLong());
  ASSERT_TRUE(testsupport::spinUntil([&] { return shown != nullptr; }, 15000));
  EXPECT_EQ(shown->noteID, id.toLongLong());
  ASSERT_TRUE(testsupport::drainWithNetwork());
  qsizetype reads = 0;
  // The window also pages likes and comments under the same prefix. Only a path that ends in a
  // slash and the id is a read of the post itself, so a path that goes on after the id is not
  // counted.
  for (const QJsonValue& request : postRequests())
    reads += request.toObject().value("path").toString().endsWith(QLatin1Char('/') + id) ? 1 : 0;
  EXPECT_EQ(reads, 1);
  // Taking the fetched post removes it. An empty answer here shows that the window's reload has
  // already used it up.
  EXPECT_FALSE(servicer->takeFetchedForOpening(id.toLongLong())) << "nothing is left for a later window";
}

TEST_F(BaseOpenPostTest, FailuresAreToldThroughTheMainWindowAndOpenNothing) {
  PostedNotifications alerts({foundation::kPopupNormalAlertNotification});
  // The count is cumulative over the whole test, so each step waits for one alert more than the
  // step before.
  const auto waitAlert = [&](qsizetype count) {
    return testsupport::spinUntil([&] { return alerts.msgs.size() >= count; }, 15000);
  };
  // A post the service does not know (status 800).
  view->openPostDetailVC(987654);
  ASSERT_TRUE(waitAlert(1));
  EXPECT_EQ(alerts.msgs.last(), foundation::localized(QStringLiteral("Unable to find this post.")));
  // Any other status.
  emulator->respond({{"method", "GET"}, {"prefix", "/message/v2/note/"}, {"json", QJsonObject{{"status", 31}}}});
  view->openPostDetailVC(987655);
  ASSERT_TRUE(waitAlert(2));
  EXPECT_EQ(alerts.msgs.last(), foundation::localized(QStringLiteral("msg_unknown_error")) + QStringLiteral(" (31)"));
  // Status 1 without a post: nothing at all.
  emulator->respond({{"method", "GET"}, {"prefix", "/message/v2/note/"}, {"json", QJsonObject{{"status", 1}}}});
  view->openPostDetailVC(987656);
  // This case gives no alert to wait for. Waiting for the third request, after the two opens
  // above, proves that the reply was really asked for before the drain and the unchanged alert
  // count are trusted.
  ASSERT_TRUE(emulator->waitForRequests(QStringLiteral("/message/v2/note/"), 3));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(alerts.msgs.size(), 2);
  // No network.
  platform::Reachability::instance().updateReachable(false);
  view->openPostDetailVC(987657);
  ASSERT_TRUE(waitAlert(3));
  platform::Reachability::instance().updateReachable(true);
  EXPECT_EQ(alerts.msgs.last(), foundation::localized(QStringLiteral("msg_no_network")));
  EXPECT_EQ(alerts.entries.size(), 3);
  EXPECT_TRUE(main.opened.isEmpty());
}

TEST_F(BaseOpenPostTest, AViewGoneBeforeTheReplyOpensAndTellsNothing) {
  const QString id = storePost();
  // The emulator keeps the reply under the name "post" until it is released, which makes the order
  // of the view going and the reply arriving certain.
  emulator->respond({{"method", "GET"}, {"prefix", "/message/v2/note/"}, {"hold", "post"}});
  PostedNotifications alerts({foundation::kPopupNormalAlertNotification});
  view->openPostDetailVC(id.toLongLong());
  // The view may go only when the request has reached the emulator. Going earlier would test a
  // request that was never sent.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return emulator->control(QStringLiteral("held"), {{"name", "post"}}).toInt() >= 1;
      },
      15000));
  view.reset();
  emulator->control(QStringLiteral("release"), {{"name", "post"}});
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(main.opened.isEmpty());
  EXPECT_TRUE(alerts.entries.isEmpty());
  EXPECT_FALSE(servicer->getPostByCache(id.toLongLong())) << "nothing is cached for a view that is gone";
}

}  // namespace
