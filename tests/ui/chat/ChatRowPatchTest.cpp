// A changed file record on its shown row, the same for a one-to-one and a group record: the
// stored file and the save-as name are looked up in the media folder by bare name only, a missing
// name or a name with a folder in it leaves the row's location, and the expiry mask is set but
// never cleared.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "ChatRoomTestSupport.h"
#include "core/database/records/Chat.h"
#include "core/groups/GroupChat.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/ChatRowPatch.h"

namespace {

class ChatRowPatch : public roomtest::ChatRoomTest {
 protected:
  static std::shared_ptr<MessageProtocol> record(bool group, const QJsonObject& payload) {
    std::shared_ptr<MessageProtocol> r;
    if (group)
      r = std::make_shared<GroupChat>();
    else
      r = std::make_shared<Chat>();
    r->setText(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
    return r;
  }
  static QString media(const QString& name) { return DNMRMediaFileManager::getFilePathByFileName(name); }
  // A row takes only locations of files that are there.
  static void put(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write("pdf");
  }
};

TEST_F(ChatRowPatch, FileRowsOfEitherKindTakeTheirRecordLocationsAndMask) {
  put(media(QStringLiteral("report.pdf")));
  put(media(QStringLiteral("copy.pdf")));
  // A file beside the media folder, which a climbing name would reach.
  const QString outside =
      QFileInfo(media(QStringLiteral("report.pdf"))).dir().filePath(QStringLiteral("../outside.pdf"));
  put(outside);
  for (const bool group : {false, true}) {
    SCOPED_TRACE(group ? "group" : "one-to-one");
    IMMessageUIModel row(QStringLiteral("peer"), QString(), 1700000000);
    const auto first = record(group, {{"file_path", "report.pdf"}, {"ori_path", "/home/peer/docs/copy.pdf"}});
    chatrows::patchFileRow(row, first);
    EXPECT_EQ(row.tag, first);
    EXPECT_EQ(row.fileURL().toLocalFile(), media(QStringLiteral("report.pdf")));
    // Only the last part of the sender's path counts, inside the media folder.
    EXPECT_EQ(row.saveAsFileURL().toLocalFile(), media(QStringLiteral("copy.pdf")));
    EXPECT_EQ(row.maskType, 0);

    struct Case {
      const char* what;
      QJsonObject payload;
    };
    const Case keeps[] = {
        {"no names", {}},
        {"empty names", {{"file_path", ""}, {"ori_path", ""}}},
        {"names that are no text", {{"file_path", 7}, {"ori_path", true}}},
        {"a stored name that climbs out of the media folder", {{"file_path", "../outside.pdf"}}},
    };
    for (const Case& c : keeps) {
      SCOPED_TRACE(c.what);
      const auto changed = record(group, c.payload);
      chatrows::patchFileRow(row, changed);
      EXPECT_EQ(row.tag, changed);
      EXPECT_EQ(row.fileURL().toLocalFile(), media(QStringLiteral("report.pdf")));
      EXPECT_EQ(row.saveAsFileURL().toLocalFile(), media(QStringLiteral("copy.pdf")));
    }

    // Expired: the placeholder mask, which a later change without the mark keeps.
    chatrows::patchFileRow(row, record(group, {{"expired", 1}}));
    EXPECT_EQ(row.maskType, 1);
    chatrows::patchFileRow(row, record(group, {{"expired", 0}}));
    EXPECT_EQ(row.maskType, 1);
  }
}

}  // namespace
