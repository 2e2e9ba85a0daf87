// Creating a card with everything the form collects, and editing only what changed, against the
// service emulator.
#include <QBuffer>
#include <QImage>
#include <QUrl>
#include <optional>

#include "CardEditTestSupport.h"
#include "core/crypto/HashKey.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/TextCut.h"
#include "core/kanban/CardContentCipher.h"
#include "core/rooms/Contact.h"

namespace {

using cardedittest::CardEditTest;

// Drives the card model's create and edit calls against the emulator and checks the request body
// it recorded, plus the service's card where an edit should have changed it. Calls answer
// asynchronously, so a test spins the event loop until a callback or one of the fixture's recorded
// lists (creating, errors) shows the end, and only then reads lastBody. Where no callback is
// expected, drain runs what is still pending before its absence is checked. The recorded requests
// and lists keep growing during a test, so tests that loop over cases clear what they compare.
ContactPtr person(qint64 userId, const QString& name) {
  auto contact = std::make_shared<Contact>();
  contact->userId = userId;
  contact->accountName = name;
  return contact;
}

// A new QImage has uninitialised pixels, so the fill is what gives the picture a defined content.
// Pictures that must be told apart get different colours.
QImage picture(const QColor& colour) {
  QImage image(32, 24, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Carries only pixels, with neither URL nor name, so the model has to make up the file name
// itself.
BoardCardModel::AttachItemPtr imageItem(const QImage& image) {
  auto item = std::make_shared<posts::PostCreateAttachItem>();
  item->image = image;
  return item;
}

// With no name given, the sent file name is the last part of the path, as notes.txt shows below.
BoardCardModel::AttachItemPtr fileItem(const QString& path, const QString& name = QString()) {
  auto item = std::make_shared<posts::PostCreateAttachItem>();
  item->setUrl(QUrl::fromLocalFile(path));
  item->fileName = name;
  return item;
}

// The plain description inside an encrypted payload of a room.
QString decrypt(const QString& payload, const QString& roomId) {
  // There are two layers of JSON: the payload is an object holding the encrypted text and its key,
  // and the decrypted text is again an object, with the description under msg.
  const QJsonObject wrapped = QJsonDocument::fromJson(payload.toUtf8()).object();
  // The outer key is derived from the room id, so the caller must pass the room of the kanban the
  // card was sent for. Another room gives another key.
  const QString plain =
      HashKey::decodeStr(wrapped.value("hash_content").toString(), wrapped.value("hash_content_key").toString(),
                         CardContentCipher::getKeyWithRoomID(roomId), 6);
  return QJsonDocument::fromJson(plain.toUtf8()).object().value("msg").toString();
}

TEST_F(CardEditTest, CreateSendsTheWholeFormWithItsAttachmentsAndAnEncryptedDescription) {
  // The content is 14 bytes long including the newline, which is the size expected for the second
  // file further down.
  const QString path = testsupport::writeFreshFile("cardedit", "notes.txt", "release notes\n");
  const QImage first = picture(Qt::red);
  const QImage cover = picture(Qt::blue);
  std::optional<bool> created;
  // The cover is passed as the identity text of the blue picture, because no object id exists
  // before the upload. The model has to match it to the attachment and send that picture's object
  // id instead.
  model->createCardToServer("Ship it", std::nullopt, "Everything *must* go out", 1767225600000, boardId(1),
                            QList<ContactPtr>{person(cardedittest::kPeerId, "cedar")},
                            {imageItem(first), fileItem(path), imageItem(cover)}, {tagId(0)},
                            BoardCardModel::imageIdentityText(cover), QStringList{"Tag", "Announce"}, QVariant(1),
                            [&](bool ok) { created = ok; });
  // A failed creation answers too: it is shown at once, with what the storage answered each upload.
  ASSERT_TRUE(testsupport::spinUntil([&] { return created.has_value(); }, 20000)) << errors.join("; ").toStdString();
  ASSERT_TRUE(*created) << errors.join("; ").toStdString()
                        << "; storage: " << QJsonDocument(storageLog()).toJson(QJsonDocument::Compact).toStdString();

  const QJsonObject body = lastBody(userPath("/card"));
  EXPECT_EQ(body.value("kanbanId").toInteger(), model->kanban->kanbanId.value());
  EXPECT_EQ(body.value("boardId").toInteger(), boardId(1));
  EXPECT_EQ(body.value("title").toString(), "Ship it");
  EXPECT_EQ(body.value("color").toInteger(), 0);
  EXPECT_EQ(body.value("position").toInteger(), 0);
  // This value does not fit in 32 bits, so it has to be read with toInteger. toInt would fall back
  // to its default.
  EXPECT_EQ(body.value("expire").toInteger(), 1767225600000);
  EXPECT_EQ(body.value("delegates").toArray(), QJsonArray({cardedittest::kPeerId}));
  EXPECT_EQ(body.value("tagIds").toArray(), QJsonArray({tagId(0)}));
  EXPECT_EQ(body.value("checklistItemTitles").toArray(), QJsonArray({"Tag", "Announce"}));
  // A valid QVariant is sent as its number. An invalid one leaves the field out, as the next test
  // checks.
  EXPECT_EQ(body.value("needCalendarMessage").toInteger(), 1);
  EXPECT_EQ(decrypt(body.value("payload").toString(), cardedittest::CardEditTest::roomId()),
            "Everything *must* go out");

  // Three files in the order given: two pictures named by the time and their index, the file by its name.
  const QJsonArray files = body.value("files").toArray();
  ASSERT_EQ(files.size(), 3);
  // The number counts pictures, not files: the text file between them takes none, so the third
  // file ends in _1 and not _2.
  EXPECT_TRUE(files.at(0).toObject().value("filename").toString().endsWith("_0.jpg"));
  EXPECT_EQ(files.at(1).toObject().value("filename").toString(), "notes.txt");
  EXPECT_EQ(files.at(1).toObject().value("size").toInteger(), 14);
  EXPECT_TRUE(files.at(2).toObject().value("filename").toString().endsWith("_1.jpg"));
  EXPECT_TRUE(files.at(0).toObject().value("filename").toString().startsWith("JPEG_"));
  // The cover is the stored picture that was marked, and every named object is in storage.
  EXPECT_EQ(body.value("coverObject").toString(), files.at(2).toObject().value("objectId").toString());
  // The storage log lists uploads with their outcome, and only status 204 means stored. Collecting
  // just those keys proves that the card names no object whose upload failed.
  QStringList stored;
  for (const QJsonValue& entry : storageLog())
    if (entry.toObject().value("status").toInt() == 204) stored << entry.toObject().value("key").toString();
  for (const QJsonValue& file : files) EXPECT_TRUE(stored.contains(file.toObject().value("objectId").toString()));

  // The form is told once that creation began and once that it ended. A repeated signal would make
  // the list longer and fail here.
  EXPECT_EQ(creating, QList<bool>({true, false}));
  EXPECT_TRUE(loadingEnded());
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(CardEditTest, CreateWithoutAttachmentsSendsOnlyWhatWasGivenAndResolvesTheCover) {
  // The marker is the cover argument given to the model, and sent is the coverObject expected in
  // the request.
  struct Case {
    QString marker;
    QString sent;
  };
  // A marker such as "5" goes out unchanged, while text that matches no attached picture becomes
  // "0", so a local identity text never reaches the service as an object id.
  for (const Case& c : {Case{"5", "5"}, Case{"local-image-that-is-not-attached", "0"}, Case{"", "0"}}) {
    // Without this, lastBody could return the request of the round before and hide that this round
    // sent nothing.
    emulator->clearRequests();
    bool created = false;
    model->createCardToServer("Plain", std::nullopt, QString(), std::nullopt, boardId(0), std::nullopt, {}, {},
                              c.marker, std::nullopt, QVariant(), [&](bool ok) { created = ok; });
    ASSERT_TRUE(testsupport::spinUntil([&] { return created; }, 15000)) << c.marker.toStdString();
    const QJsonObject body = lastBody(userPath("/card"));
    EXPECT_EQ(body.value("coverObject").toString(), c.sent) << c.marker.toStdString();
    // Optional parts that were not given are left out of the body altogether, not sent as null or
    // as empty arrays.
    for (const char* absent : {"files", "tagIds", "delegates", "checklistItemTitles", "needCalendarMessage"})
      EXPECT_FALSE(body.contains(absent)) << absent;
    EXPECT_EQ(body.value("position").toInteger(), 0);
    EXPECT_EQ(body.value("expire").toInteger(), 0);
    // An absent description still goes encrypted, as an empty one.
    EXPECT_EQ(decrypt(body.value("payload").toString(), cardedittest::CardEditTest::roomId()), "");
  }
  // With nothing to upload, no storage links are asked for and the creation goes straight to the
  // card request.
  EXPECT_EQ(emulator->requests("/user_service/v3/kanban/presigned").size(), 0);
}

TEST_F(CardEditTest, CreateForAKanbanWithoutARoomDoesNothingAtAll) {
  model->kanban->roomId = QStringLiteral("");
  bool called = false;
  model->createCardToServer("Nowhere", std::nullopt, "x", std::nullopt, boardId(0), std::nullopt, {}, {}, "0",
                            std::nullopt, QVariant(), [&](bool) { called = true; });
  // Nothing is expected to arrive, so there is no condition to wait for. Running the pending
  // events gives a wrongly queued signal or callback the chance to show up before the checks.
  testsupport::drain();
  EXPECT_TRUE(creating.isEmpty());
  EXPECT_TRUE(loading.isEmpty());
  EXPECT_FALSE(called);
  EXPECT_EQ(emulator->requests(userPath("/card")).size(), 0);
}

// Every way an upload during creation can fail ends the creation with the failure shown.
TEST_F(CardEditTest, AFailedUploadEndsTheCreationWithTheFailureShown) {
  // The expected text goes through the same localization as the model's message, so the comparison
  // holds in whatever language the tests run.
  const QString uploadFail = foundation::localized(QStringLiteral("Upload fail"));
  // The script is the reply the emulator gives in place of its own, and storagePosts is how many
  // uploads should have reached the storage before the creation ended.
  struct Case {
    const char* name;
    QJsonObject script;
    QString error;
    int storagePosts;
  };
  const QString presign = QStringLiteral("/user_service/v3/kanban/presigned/%1").arg(cardedittest::kUserId);
  // Each script applies once, so one case cannot leak into the next. In the first case both
  // pictures are still posted although one is not accepted, hence 2. The other two fail while the
  // links are being fetched, before any upload, hence 0. A status from the service appears in the
  // message, so status 4 ends in "(4)", while storage trouble gives the plain upload text.
  const QList<Case> cases = {
      // The storage takes the file but answers 200, not 204: not stored.
      {"storage answers 200", QJsonObject{{"method", "POST"}, {"path", "/"}, {"status", 200}, {"times", 1}}, uploadFail,
       2},
      // One link for two files: nothing can be paired with the second.
      {"fewer links",
       QJsonObject{
           {"method", "GET"},
           {"prefix", presign},
           {"json",
            QJsonObject{{"status", 1},
                        {"data", QJsonArray{QJsonObject{{"fields", QJsonObject{{"key", "kanban/6101/only"}}}}}}}},
           {"times", 1}},
       uploadFail, 0},
      {"presign refused",
       QJsonObject{{"method", "GET"}, {"prefix", presign}, {"json", QJsonObject{{"status", 4}}}, {"times", 1}},
       QStringLiteral("%1 (4)").arg(foundation::localized("msg_unknown_error")), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emulator->clearRequests();
    // These lists belong to the fixture and outlive a round. With the two entries of the previous
    // case left in creating, the wait below would be over before this case had done anything.
    errors.clear();
    creating.clear();
    emulator->respond(c.script);
    bool called = false;
    model->createCardToServer("With files", std::nullopt, "d", std::nullopt, boardId(0), std::nullopt,
                              {imageItem(picture(Qt::green)), imageItem(picture(Qt::yellow))}, {}, "0", std::nullopt,
                              QVariant(), [&](bool) { called = true; });
    // The completion is not called on failure, so the end of the creation is recognised by the
    // second creating signal.
    ASSERT_TRUE(testsupport::spinUntil([&] { return creating.size() == 2; }, 15000));
    EXPECT_EQ(creating, QList<bool>({true, false}));
    // Comparing the whole list also checks that the error is shown once, however many files were
    // being sent.
    EXPECT_EQ(errors, QStringList{c.error});
    EXPECT_TRUE(loadingEnded());
    testsupport::drain();
    EXPECT_FALSE(called);
    EXPECT_EQ(emulator->requests(userPath("/card")).size(), 0);
    // Only POSTs to exactly "/" are storage uploads, so method and path are both checked before
    // counting.
    int posts = 0;
    for (const QJsonValue& r : emulator->requests("/"))
      if (r.toObject().value("method") == "POST" && r.toObject().value("path") == "/") ++posts;
    EXPECT_EQ(posts, c.storagePosts);
  }
}

TEST_F(CardEditTest, ARefusedCreationShowsItsStatusAndLeavesTheFormOpen) {
  // The next card request is answered with status 2, which must come back in the error as "(2)".
  emulator->control("board.refuseNext", QJsonObject{{"op", "POST /card"}, {"status", 2}});
  bool called = false;
  model->createCardToServer("Refused", std::nullopt, "d", std::nullopt, boardId(0), std::nullopt, {}, {}, "0",
                            std::nullopt, QVariant(), [&](bool) { called = true; });
  // The form's end and the error are told one after the other on the main queue.
  ASSERT_TRUE(testsupport::spinUntil([&] { return creating.size() == 2 && !errors.isEmpty(); }, 15000));
  EXPECT_EQ(errors, QStringList{QStringLiteral("%1 (2)").arg(foundation::localized("msg_unknown_error"))});
  // A completion queued behind the error would only run now, so the check that it was not called
  // has to follow this.
  testsupport::drain();
  EXPECT_FALSE(called);
}

TEST_F(CardEditTest, AnEditSendsOnlyTheChangedFieldsAndTheAssigneeDifference) {
  // This is the list the model compares a new assignee list with. It is set on the local card
  // only.
  model->card->delegates =
      QJsonArray{QJsonObject{{"userId", cardedittest::kUserId}}, QJsonObject{{"userId", cardedittest::kPeerId}}};
  const auto me = person(cardedittest::kUserId, "me");
  const auto cedar = person(cardedittest::kPeerId, "cedar");
  const auto birch = person(cardedittest::kThirdId, "birch");
  // Runs one edit from start to end: clears the log, passes in a completion that expects status 1
  // and no error, waits for it and returns the body sent. Each edit must have answered before the
  // next begins, since lastBody only knows the latest request.
  auto edit = [&](auto&& call) {
    emulator->clearRequests();
    bool answered = false;
    call([&](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
      EXPECT_FALSE(error);
      EXPECT_EQ(api::replyStatus(data.json), 1);
      answered = true;
    });
    EXPECT_TRUE(testsupport::spinUntil([&] { return answered; }, 15000));
    return lastBody(userPath("/card/edit"));
  };

  // A null string, nullopt and an invalid QVariant all mean "unchanged" and leave their field out.
  // QJsonObject returns its keys sorted, so the exact list can be compared: the two ids and the
  // title.
  QJsonObject body = edit([&](auto done) {
    model->editCardToServer("New title", std::nullopt, QString(), std::nullopt, std::nullopt, std::nullopt, QString(),
                            QVariant(), done);
  });
  EXPECT_EQ(body.keys(), QStringList({"cardId", "kanbanId", "title"}));
  EXPECT_EQ(serviceCard(cardId()).value("title").toString(), "New title");

  body = edit([&](auto done) {
    model->editCardToServer(QString(), std::nullopt, QString(), std::nullopt, QList<ContactPtr>{cedar, birch},
                            std::nullopt, QString(), QVariant(), done);
  });
  EXPECT_EQ(body.value("delegatesAdd").toArray(), QJsonArray({cardedittest::kThirdId}));
  EXPECT_EQ(body.value("delegatesRemove").toArray(), QJsonArray({cardedittest::kUserId}));

  // This is the same pair the local card was given at the start, so there is no difference to
  // send. It relies on the previous edit having left the card's delegates in the model as they
  // were.
  body = edit([&](auto done) {
    model->editCardToServer(QString(), std::nullopt, QString(), std::nullopt, QList<ContactPtr>{me, cedar},
                            std::nullopt, QString(), QVariant(), done);
  });
  EXPECT_FALSE(body.contains("delegatesAdd"));
  EXPECT_FALSE(body.contains("delegatesRemove"));

  // Zero, an empty list and "0" are real values that clear a field, unlike nullopt, which leaves
  // it alone. Cleared tags travel as an empty string, not as an empty array.
  body = edit([&](auto done) {
    model->editCardToServer(QString(), std::nullopt, "Secret plan", 0, std::nullopt, QList<qint64>{}, "0", QVariant(),
                            done);
  });
  EXPECT_EQ(body.value("tagIds"), QJsonValue(""));
  // The default of -1 tells a field that was sent as 0 from one that was left out.
  EXPECT_EQ(body.value("expire").toInteger(-1), 0);
  EXPECT_EQ(body.value("coverObject").toString(), "0");
  EXPECT_FALSE(body.contains("boardId"));
  EXPECT_EQ(decrypt(body.value("payload").toString(), cardedittest::CardEditTest::roomId()), "Secret plan");
  EXPECT_EQ(decrypt(serviceCard(cardId()).value("payload").toString(), cardedittest::CardEditTest::roomId()),
            "Secret plan");
  EXPECT_TRUE(loadingEnded());
}

TEST_F(CardEditTest, ADescriptionEditWithoutARoomIsRefusedUnsent) {
  // The description's key comes from the room id, so without a room it cannot be encrypted.
  model->kanban->roomId = QString();
  std::optional<platform::Error> refused;
  // Unlike a creation without a room, which ends silently, this edit must answer its completion
  // with an error, so that the caller learns nothing was saved.
  model->editCardToServer(QString(), std::nullopt, "no key for this", std::nullopt, std::nullopt, std::nullopt,
                          QString(), QVariant(),
                          [&](const api::ReplyData&, const api::HttpResponse&,
                              const std::optional<platform::Error>& error) { refused = error; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return refused.has_value(); }));
  EXPECT_EQ(emulator->requests(userPath("/card/edit")).size(), 0);
}

// Texts beyond their limits are cut, never between the halves of a surrogate pair.
TEST_F(CardEditTest, LongTextsAreCutAtCharacterBoundaries) {
  const QString pair = QString::fromUtf8("\xF0\x9F\x93\x8C");  // one character, two UTF-16 units
  // The lengths in the cases below count on the pair taking exactly two units.
  ASSERT_EQ(pair.size(), 2);
  struct Case {
    QString text;
    int limit;
    QString expected;
  };
  const QString a99 = QString(99, QLatin1Char('a'));
  // With limit 100, 99 letters and a pair make 101 units and the cut would split the pair, so 99
  // remain. 98 letters and a pair are exactly 100 and stay whole. With 100 letters before it, the
  // pair falls off as a unit. A lone pair with limit 1 leaves nothing.
  for (const Case& c : {Case{a99 + pair, 100, a99}, Case{QString(98, 'b') + pair, 100, QString(98, 'b') + pair},
                        Case{a99 + "c" + pair, 100, a99 + "c"}, Case{pair, 1, ""}, Case{"short", 100, "short"}}) {
    EXPECT_EQ(foundation::cutAtCharacterBoundary(c.text, c.limit), c.expected) << c.text.toStdString();
  }

  // Through the model: a title of 99 letters and a pair is sent as the 99 letters.
  bool created = false;
  // The description has 4999 letters and a pair, 5001 units. A cut at 5000 would split the pair,
  // so 4999 letters are expected. They are read from the decrypted payload, so the cut has to come
  // before the encryption. The checklist title is cut like the card's title.
  model->createCardToServer(a99 + pair, std::nullopt, QString(4999, 'd') + pair, std::nullopt, boardId(0), std::nullopt,
                            {}, {}, "0", QStringList{a99 + pair}, QVariant(), [&](bool ok) { created = ok; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return created; }, 15000));
  const QJsonObject body = lastBody(userPath("/card"));
  EXPECT_EQ(body.value("title").toString(), a99);
  EXPECT_EQ(body.value("checklistItemTitles").toArray(), QJsonArray({a99}));
  EXPECT_EQ(decrypt(body.value("payload").toString(), cardedittest::CardEditTest::roomId()), QString(4999, 'd'));
}

}  // namespace
