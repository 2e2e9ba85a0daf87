// Attaching, removing and renaming a card's files, and the storage form, against the emulator.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "CardEditTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/kanban/PresignedUpload.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace {

using cardedittest::CardEditTest;

// Runs the model's file operations (add, rename, remove) and one creation with an odd file name,
// then compares what the service and the storage hold with what was handed in. An upload goes
// through presigned links, then a POST to the storage for each file, then a request that ties the
// stored objects to the card, and the failure tests check at which of these steps it stopped.
// Success is awaited through the completion, failure through the recorded errors or the end of
// loading. The last test needs no emulator and checks the storage form's parts directly.
BoardCardModel::AttachItemPtr fileItem(const QString& path) {
  auto item = std::make_shared<posts::PostCreateAttachItem>();
  item->setUrl(QUrl::fromLocalFile(path));
  return item;
}

// A null name leaves the naming to the model, while a given one is sent as it is.
BoardCardModel::AttachItemPtr imageItem(const QColor& colour, const QString& name = QString()) {
  auto item = std::make_shared<posts::PostCreateAttachItem>();
  item->image = QImage(20, 20, QImage::Format_RGB32);
  item->image.fill(colour);
  item->fileName = name;
  return item;
}

// Keeps the order in which the service lists the files, which the tests compare with the order
// they were attached in.
QStringList storedNames(const QJsonObject& card) {
  QStringList names;
  for (const QJsonValue& f : card.value("files").toArray()) names << f.toObject().value("filename").toString();
  return names;
}

TEST_F(CardEditTest, FilesAreAttachedRenamedAndRemoved) {
  const QString path = testsupport::writeFreshFile("cardfiles", "plan.pdf", QByteArray(3000, 'p'));
  bool attached = false;
  // The three items cover a file named by its path, a picture with its own name and a picture
  // without one.
  model->addCardFile({fileItem(path), imageItem(Qt::cyan, "whiteboard.jpg"), imageItem(Qt::magenta)},
                     [&](bool ok) { attached = ok; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return attached; }, 20000)) << errors.join("; ").toStdString();
  EXPECT_TRUE(loadingEnded());
  QJsonObject card = serviceCard(cardId());
  QStringList names = storedNames(card);
  ASSERT_EQ(names.size(), 3);
  EXPECT_EQ(names.at(0), "plan.pdf");
  EXPECT_EQ(names.at(1), "whiteboard.jpg");
  // The named picture still takes index 0: the unnamed one after it is index 1.
  EXPECT_TRUE(names.at(2).startsWith("JPEG_") && names.at(2).endsWith("_1.jpg")) << names.at(2).toStdString();
  const QJsonObject planEntry = card.value("files").toArray().at(0).toObject();
  EXPECT_EQ(planEntry.value("size").toInteger(), 3000);
  // This object id identifies the file in the rename and the removal below, and must survive the
  // rename.
  const QString planKey = planEntry.value("objectId").toString();
  // The stored object holds the file's bytes.
  const QJsonObject object = emulator->control("storage.object", QJsonObject{{"key", planKey}}).toObject();
  EXPECT_EQ(QByteArray::fromBase64(object.value("base64").toString().toLatin1()), QByteArray(3000, 'p'));

  // Renaming cuts the name to 40 units; the object stays the same.
  auto file = std::make_shared<CardFileData>();
  // A hand-made entry is enough, because the service finds the file by its object id. The 45
  // letters of the new name must arrive as 40.
  file->objectID = planKey;
  file->fileName = QString(45, 'n');
  bool renamed = false;
  model->renameCardFile(file, [&](bool ok) { renamed = ok; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return renamed; }, 15000)) << errors.join("; ").toStdString();
  card = serviceCard(cardId());
  EXPECT_EQ(card.value("files").toArray().at(0).toObject().value("filename").toString(), QString(40, 'n'));
  EXPECT_EQ(card.value("files").toArray().at(0).toObject().value("objectId").toString(), planKey);

  bool removed = false;
  // The entry still carries the uncut 45-letter name, which does not matter here: the request
  // lists object ids only.
  model->removeCardFile(file, [&](bool ok) { removed = ok; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return removed; }, 15000));
  EXPECT_EQ(storedNames(serviceCard(cardId())).size(), 2);
  EXPECT_EQ(lastBody(userPath("/card/delete/files")).value("objectIds").toArray(), QJsonArray({planKey}));
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_TRUE(loadingEnded());
}

// A name given with the item travels as the file's name, but never places the temporary copy.
TEST_F(CardEditTest, TemporaryCopiesStayInTheTemporaryFolderWhateverTheName) {
  const QString path = testsupport::writeFreshFile("escape", "source.txt", "copied bytes");
  // The folder is taken from the path the manager gives for a probe name, so the test does not
  // have to know where temporary files are kept.
  const QString tempFolder = QFileInfo(DNMRMediaFileManager::getTempPathForFileName("probe")).absolutePath();
  // This is where the copy would land if the item's name were simply appended to the temporary
  // folder.
  const QString outside = QDir(tempFolder).absoluteFilePath("../../escape.txt");
  // A file left by an earlier run would make the existence check below fail for the wrong reason.
  QFile::remove(outside);
  auto item = std::make_shared<posts::PostCreateAttachItem>();
  item->setUrl(QUrl::fromLocalFile(path));
  item->fileName = "../../escape.txt";
  bool created = false;
  model->createCardToServer("Escape", std::nullopt, QString(), std::nullopt, boardId(0), std::nullopt, {item}, {}, "0",
                            std::nullopt, QVariant(), [&](bool ok) { created = ok; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return created; }, 15000)) << errors.join("; ").toStdString();
  EXPECT_FALSE(QFile::exists(outside));
  const QJsonObject entry = lastBody(userPath("/card")).value("files").toArray().at(0).toObject();
  // The name is sent to the service unchanged. Only the local copy's path must not follow it.
  EXPECT_EQ(entry.value("filename").toString(), "../../escape.txt");
  const QJsonObject object =
      emulator->control("storage.object", QJsonObject{{"key", entry.value("objectId").toString()}}).toObject();
  EXPECT_EQ(QByteArray::fromBase64(object.value("base64").toString().toLatin1()), "copied bytes");
  // The copy is gone once read.
  EXPECT_TRUE(QDir(tempFolder).entryList({"*escape.txt"}, QDir::Files).isEmpty());
}

TEST_F(CardEditTest, RemovingAFileThatWasNeverStoredNeedsNoRequest) {
  // Without an object id there is nothing on the service to delete, so the removal reports success
  // at once and ends loading without a request.
  auto file = std::make_shared<CardFileData>();
  file->fileName = "local.txt";
  bool removed = false;
  model->removeCardFile(file, [&](bool ok) { removed = ok; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return removed; }));
  EXPECT_TRUE(loadingEnded());
  EXPECT_EQ(emulator->requests(userPath("/card/delete/files")).size(), 0);
}

TEST_F(CardEditTest, VanishedFilesAreSkippedAndNothingLeftSendsNothing) {
  bool called = false;
  // The folder is fresh and the file is never written, so the path points at nothing.
  model->addCardFile({fileItem(testsupport::freshDir("gone") + "/vanished.txt")}, [&](bool) { called = true; });
  // Neither the completion nor an error is due when every item was skipped, so the end of loading
  // is the only signal to wait for.
  ASSERT_TRUE(testsupport::spinUntil([&] { return loadingEnded(); }));
  testsupport::drain();
  EXPECT_FALSE(called);
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(emulator->requests("/user_service/v3/kanban/presigned").size(), 0);
}

TEST_F(CardEditTest, OneRefusedStorageUploadFailsTheWholeBatchOnceAllAnswered) {
  QStringList paths;
  for (const char* name : {"one.txt", "two.txt", "three.txt"})
    paths << testsupport::writeFreshFile("batch", name, QByteArray(name));
  // One of the three storage POSTs is refused, and answers after the others.
  emulator->respond(QJsonObject{{"method", "POST"}, {"path", "/"}, {"status", 403}, {"times", 1}, {"delayMs", 200}});
  bool called = false;
  model->addCardFile({fileItem(paths[0]), fileItem(paths[1]), fileItem(paths[2])}, [&](bool) { called = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }, 20000));
  EXPECT_EQ(errors, QStringList{foundation::localized("Upload fail")});
  EXPECT_TRUE(loadingEnded());
  testsupport::drain();
  EXPECT_FALSE(called);
  // Two files did reach the storage, yet none is added to the card: the batch is attached as a
  // whole or not at all.
  EXPECT_EQ(emulator->requests(userPath("/card/file")).size(), 0);
  int posts = 0;
  for (const QJsonValue& r : emulator->requests("/"))
    if (r.toObject().value("method") == "POST" && r.toObject().value("path") == "/") ++posts;
  // One refusal does not hold back the other uploads, so all three were posted.
  EXPECT_EQ(posts, 3);
}

TEST_F(CardEditTest, AFileOperationRefusedByTheServiceShowsItsStatus) {
  auto file = std::make_shared<CardFileData>();
  // A non-empty object id makes the model send the request. The service does not know this file on
  // the card and answers status 9, which appears in the error as "(9)".
  file->objectID = "kanban/6101/not-on-this-card";
  file->fileName = "x";
  bool called = false;
  model->renameCardFile(file, [&](bool) { called = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }, 15000));
  EXPECT_EQ(errors, QStringList{QStringLiteral("%1 (9)").arg(foundation::localized("msg_unknown_error"))});
  EXPECT_FALSE(called);
  EXPECT_TRUE(loadingEnded());
}

// The form: fields by name without regard to case, texts and numbers only, the file last.
TEST(PresignedFormTest, FieldsGoInCaseFoldedNameOrderWithTheFileLast) {
  // Sorting by plain character codes would put Policy and X-Amz-Date before the lower-case names.
  // Ignoring case, Policy comes after key, and x-amz-algorithm before X-Amz-Date because "al"
  // sorts before "da". The nested object is neither text nor number and is dropped, so six fields
  // and the file remain.
  const QJsonObject fields{
      {"Policy", "cG9saWN5"}, {"key", "kanban/1/abc"},           {"X-Amz-Date", "20270101T000000Z"}, {"bucket", "b"},
      {"size-limit", 42},     {"nested", QJsonObject{{"a", 1}}}, {"x-amz-algorithm", "AWS4"}};
  const QList<api::UploadPart> parts = kanban::presignedFormParts(fields, "bytes");
  QStringList names;
  for (const api::UploadPart& part : parts) names << part.name;
  EXPECT_EQ(names, QStringList({"bucket", "key", "Policy", "size-limit", "x-amz-algorithm", "X-Amz-Date", "file"}));
  // Index 3 is size-limit, whose number 42 is written as text.
  EXPECT_EQ(parts.at(3).data, "42");
  EXPECT_EQ(parts.last().data, "bytes");
  // The file part carries neither a file name nor a content type of its own.
  EXPECT_TRUE(parts.last().fileName.isNull());
  EXPECT_TRUE(parts.last().contentType.isEmpty());
}

}  // namespace
