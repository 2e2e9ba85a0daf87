// Broadcast records into rows, kind by kind: which records make no row, what the rows carry, the
// file and video locations, and the GIF look-up that repairs a stored record.
#include <QDir>
#include <QFile>

#include "BroadcastViewTestSupport.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/cells/IMMessageContactItem.h"
#include "ui/chat/ChatRowItems.h"

using namespace broadcasttest;

// Builds rows from stored broadcast records through the view's row builder and checks what each
// row carries, or that a record gives no row. SetUp adds a list and a loaded view, so a test only
// has to store a record with addMessage and pass it to loaded(). To see which values reach the
// cell items, a test installs its own imrowitems services before building. These are set through a
// free function rather than on the view, so they would outlast the test; TearDown empties them.
class BroadcastRowsTest : public BroadcastViewTest {
 protected:
  void SetUp() override {
    BroadcastViewTest::SetUp();
    addTag();
    makeView();
    loadView();
  }
  void TearDown() override {
    // The installed lambdas refer to locals of the test body, which has returned by now. The
    // services are emptied before the base fixture takes the view apart, so nothing that runs
    // there can reach those locals.
    imrowitems::setServices({});
    BroadcastViewTest::TearDown();
  }
  // A file in the account's media folder; its name.
  static QString mediaName(const QString& name) {
    // Payloads store a bare file name, so the name goes back to the caller and not the path. One
    // byte of content is enough, as the tests only compare where the row points.
    QFile file(DNMRMediaFileManager::getFilePathByFileName(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    return name;
  }
  // Null means the record makes no row. The false takes the loading path; the file test passes
  // true to get a row for the same record that loading leaves out.
  IMMessageUIModelPtr loaded(const BroadcastChatPtr& record) {
    return view->rowBuilder().createUIModelByChat(record, false);
  }
};

TEST_F(BroadcastRowsTest, RecordsLackingWhatTheirRowNeedsMakeNoRow) {
  // Stored before the cases run, so that the last card has a contact behind it while "nobody" has
  // none. Both are expected to make a row.
  addContact(QStringLiteral("carol"));
  struct Case {
    const char* what;
    int kind;
    QJsonObject payload;
    bool row;
  };
  // A sticker needs both its set and its id, and a card needs a non-empty text as its user name:
  // the number 12 is refused just like "". A missing contact or a GIF without an address is no
  // reason to drop the row.
  const std::vector<Case> cases = {
      {"image without thumbnail", 2, {{"image_path", "a.jpg"}}, false},
      {"image with thumbnail", 2, {{"thumb_path", "t.jpg"}}, true},
      {"video without thumbnail", 6, {{"video_path", "v.mp4"}}, false},
      {"sticker without set", 33, {{"stickerId", "s1"}}, false},
      {"sticker without id", 33, {{"productId", 4}}, false},
      {"sticker", 33, {{"productId", 4}, {"stickerId", "s1"}}, true},
      {"voice without file", 3, {{"voice_duration", 3}}, false},
      {"voice", 3, {{"voice_path", "v.m4a"}, {"voice_duration", 3}}, true},
      {"card of an account not stored here", 34, {{"user_name", "nobody"}}, true},
      {"card without a name", 34, {{"user_name", ""}}, false},
      {"card whose name is no text", 34, {{"user_name", 12}}, false},
      {"card of a contact", 34, {{"user_name", "carol"}}, true},
      {"GIF without address", 7, {{"gif_key", "k"}}, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The counter goes up before use, so the records are numbered from 1 and no two cases share a
    // number.
    const BroadcastChatPtr record = addMessage(++n, c.kind, c.payload);
    // EXPECT rather than ASSERT, so one wrong kind does not hide the cases after it; c.what names
    // the failing one.
    EXPECT_EQ(loaded(record) != nullptr, c.row) << c.what;
  }
}

TEST_F(BroadcastRowsTest, ACardOfTheSignedInAccountShowsTheAccountsOwnContact) {
  // Has to come before the record is built, so that the view's own contact object is in place when
  // the card is resolved.
  view->createLoginAccountContactObj();
  const BroadcastChatPtr record = addMessage(1, 34, {{"user_name", accountName}});
  imrowitems::Services services;
  std::shared_ptr<Contact> shown;
  // Keeps the contact it is handed and makes no item. The row must still come back, since a null
  // item does not cancel the row model.
  services.contactItem = [&](const imrowitems::ContactItemValues& values) -> std::shared_ptr<IMMessageItem> {
    shown = values.contact;
    return nullptr;
  };
  imrowitems::setServices(services);
  ASSERT_TRUE(loaded(record));
  // Shared pointers compare by address, so another Contact with equal fields would not pass.
  EXPECT_EQ(shown, view->loginAccountContactObj);
}

TEST_F(BroadcastRowsTest, AFileWithoutItsStoredCopyIsLeftOutOnLoadingButANewOneStays) {
  const BroadcastChatPtr missing = addMessage(1, 8, {{"file_path", ""}, {"file_name", "plan.pdf"}}, 0);
  EXPECT_FALSE(loaded(missing));
  // The same record, still with an empty file_path, now gets a row because the second argument is
  // true. Its text is the file_name.
  const IMMessageUIModelPtr fresh = view->rowBuilder().createUIModelByChat(missing, true);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->text, QStringLiteral("plan.pdf"));

  const QString stored = mediaName(QStringLiteral("stored-copy"));
  const IMMessageUIModelPtr expired =
      loaded(addMessage(2, 8, {{"file_path", stored}, {"file_name", "a.txt"}, {"expired", 1}, {"file_size", 7}}));
  ASSERT_TRUE(expired);
  // Only the "expired" entry sets the mask: the stored copy exists for this record as well as for
  // the next one, whose maskType stays 0.
  EXPECT_EQ(expired->maskType, 1);
  EXPECT_EQ(expired->fileSize, 7);
  EXPECT_EQ(expired->fileURL().toLocalFile(), DNMRMediaFileManager::getFilePathByFileName(stored));
  const IMMessageUIModelPtr alive = loaded(addMessage(3, 8, {{"file_path", stored}, {"file_name", "b.txt"}}));
  ASSERT_TRUE(alive);
  EXPECT_EQ(alive->maskType, 0);
}

TEST_F(BroadcastRowsTest, PathsThisDeviceRecordedAreUsedAndAnotherDevicesStayInTheMediaFolder) {
  // The clip lies outside the media folder, so a row pointing at it can only have taken the
  // recorded path as it stands.
  const QString picked =
      QDir(testsupport::freshDir(QStringLiteral("picked"))).filePath(QStringLiteral("picked-clip.mov"));
  {
    // The inner block destroys the QFile, which closes it and flushes its bytes before any row
    // looks at the path.
    QFile file(picked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("video");
  }
  // Still converting: "video_path" empty, the picked original plays.
  const QJsonObject pending{{"thumb_path", "t.jpg"}, {"video_path", ""}, {"oriPath", picked}};
  // This record and the next share one payload and differ only in their number and the trailing
  // addMessage arguments. It is therefore the record's origin that decides whether oriPath is
  // used, not whether the file exists here.
  const IMMessageUIModelPtr own = loaded(addMessage(1, 6, pending, 0));
  ASSERT_TRUE(own);
  EXPECT_EQ(own->fileURL().toLocalFile(), picked);
  // Another device's path names a file of that machine: never opened here.
  const IMMessageUIModelPtr other = loaded(addMessage(2, 6, pending, 0, 0, 0));
  ASSERT_TRUE(other);
  EXPECT_NE(other->fileURL().toLocalFile(), picked);
  // Converted: the media folder's copy.
  const QString converted = mediaName(QStringLiteral("converted.mp4"));
  // The picked file is still there and still named in oriPath, yet the non-empty video_path wins.
  const IMMessageUIModelPtr done =
      loaded(addMessage(3, 6, {{"thumb_path", "t.jpg"}, {"video_path", converted}, {"oriPath", picked}}));
  ASSERT_TRUE(done);
  EXPECT_EQ(done->fileURL().toLocalFile(), DNMRMediaFileManager::getFilePathByFileName(converted));
}

TEST_F(BroadcastRowsTest, PictureSizesAreTakenOnlyWhenBothAreNumbers) {
  imrowitems::Services services;
  // Gets one entry for each picture row built, in build order; an empty optional means the item
  // was given no size.
  std::vector<std::optional<QSizeF>> sizes;
  services.photoItem = [&](const imrowitems::PhotoItemValues& values) -> std::shared_ptr<IMMessageItem> {
    sizes.push_back(values.imageSize);
    EXPECT_TRUE(values.appliesMediaViewMaskAsOutgoing);
    return nullptr;
  };
  imrowitems::setServices(services);
  ASSERT_TRUE(loaded(addMessage(1, 2, {{"thumb_path", "t.jpg"}, {"image_width", 30}, {"image_height", 20}})));
  // The width is the text "30" here. The valid height of 20 is not used alone: the whole size is
  // left out rather than becoming 0 by 20.
  ASSERT_TRUE(loaded(addMessage(2, 2, {{"thumb_path", "t.jpg"}, {"image_width", "30"}, {"image_height", 20}})));
  // Stops here if the factory was not called once per record, because the next checks index into
  // the vector.
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0], QSizeF(30, 20));
  EXPECT_FALSE(sizes[1]);
}

TEST_F(BroadcastRowsTest, AGifWithoutAddressIsLookedUpOnceAndItsRecordStoresExactlyTheFourKeys) {
  imrowitems::Services services;
  int lookups = 0;
  // Answers before it returns, so the look-up itself needs no waiting; what takes time is writing
  // the answer into the record.
  services.gifForID = [&](const QString& id, std::function<void(const std::optional<imrowitems::GiphyGIF>&)> done) {
    ++lookups;
    EXPECT_EQ(id, QStringLiteral("abc"));
    done(imrowitems::GiphyGIF{QUrl(QStringLiteral("https://media1.giphy.com/media/abc/200.gif")), 200, 150});
  };
  imrowitems::setServices(services);
  const BroadcastChatPtr record = addMessage(1, 7, {{"gif_key", "abc"}}, 0);
  const IMMessageUIModelPtr row = loaded(record);
  ASSERT_TRUE(row);
  // Reads the record afresh from the database on each turn, since the aim is to see the stored
  // text change and not the object held here.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    const BroadcastChatPtr stored = BroadcastChat::read(*record->chatId());
    return stored && stored->text().contains(QStringLiteral("gif_url"));
  }));
  EXPECT_EQ(lookups, 1);
  EXPECT_EQ(row->gifUrl, QUrl(QStringLiteral("https://media1.giphy.com/media/abc/200.gif")));
  EXPECT_EQ(row->gifSize, QSizeF(200, 150));
  const QJsonObject stored = QJsonDocument::fromJson(BroadcastChat::read(*record->chatId())->text().toUtf8()).object();
  // QJsonObject returns its keys sorted, so the alphabetical list is an exact match: an extra key
  // fails, and so does a lost gif_key.
  EXPECT_EQ(stored.keys(), (QStringList{"gif_height", "gif_key", "gif_url", "gif_width"}));
  // Built again from the stored record: no second look-up.
  ASSERT_TRUE(loaded(BroadcastChat::read(*record->chatId())));
  EXPECT_EQ(lookups, 1);
}

TEST_F(BroadcastRowsTest, EveryRowIsOwnAndNamedByTheSignedInAccount) {
  const IMMessageUIModelPtr row = loaded(addMessage(1));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->senderDisplayName, accountName);
  EXPECT_TRUE(row->isOutgoing);
  EXPECT_EQ(row->text, QStringLiteral("message 1"));
  ASSERT_TRUE(row->item);
  // No services are installed in this test, so a text row gets its item and mask colour without
  // them.
  EXPECT_EQ(row->item->maskColor, QColor(0xAB, 0xEC, 0x81));
}

// Cards the user sent to accounts that are not in the local contact table keep their rows, named
// from the card's own fields; a stored contact is still the one shown.
TEST_F(BroadcastRowsTest, CardsOfAccountsNotStoredHereAreShownFromTheCard) {
  addContact(QStringLiteral("carol"));
  imrowitems::Services services;
  // Returns a real item, unlike the other factories here, because the checks read the contact back
  // from the row's item. It captures nothing and so depends on no local.
  services.contactItem = [](const imrowitems::ContactItemValues& v) -> std::shared_ptr<IMMessageItem> {
    auto item = std::make_shared<IMMessageContactItem>(v.contact);
    item->appliesMediaViewMaskAsOutgoing = v.appliesMediaViewMaskAsOutgoing;
    item->maskColor = v.maskColor;
    return item;
  };
  imrowitems::setServices(services);
  addMessage(1, 34,
             {{"user_name", "dana"}, {"display_name", "Dana Whitfield"}, {"user_id", 4711}, {"photo_key", "p-dana"}});
  addMessage(2, 34, {{"user_name", "erik"}});
  addMessage(3, 34, {{"user_name", "carol"}, {"display_name", "Card name"}});
  // Replaces the view from SetUp. The services and records are in place first, so the new view
  // builds its three rows through the factory above.
  makeView(QSize(520, 420));
  showView();
  ASSERT_EQ(view->messages.size(), 3);
  struct Expected {
    QString account;
    QString shown;
    std::optional<qint64> userId;
    QString photoKey;
  };
  // With no display name on the card, erik is shown by account name. For carol the stored
  // contact's "carol-display" beats the card's "Card name".
  const Expected expected[] = {{"dana", "Dana Whitfield", 4711, "p-dana"},
                               {"erik", "erik", std::nullopt, ""},
                               {"carol", "carol-display", std::nullopt, ""}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].account.toStdString());
    // The rows stand in the order the records were added, so index i matches expected[i]. The cast
    // gives null for another item type, which the next line catches before the contact is used.
    const auto item = std::dynamic_pointer_cast<IMMessageContactItem>(view->messages[i]->item);
    ASSERT_TRUE(item && item->contact());
    EXPECT_EQ(item->contact()->accountName, expected[i].account);
    EXPECT_EQ(item->contact()->searchKey(), expected[i].shown);
    if (i < 2) {  // the stored contact keeps its own record
      EXPECT_EQ(item->contact()->userId, expected[i].userId);
      EXPECT_EQ(item->contact()->photoKey, expected[i].photoKey);
    }
    EXPECT_TRUE(item->appliesMediaViewMaskAsOutgoing);
  }
  ASSERT_TRUE(testsupport::drain());
  testsupport::saveSnapshot(view.get(), QStringLiteral("broadcast-cards-of-unstored-accounts"));
}
