// Rows of voice, contact-card, sticker, call and file messages: what the row holds, what its item
// is handed, and the records that give no row.
#include "RowModelTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/settings/AccountPreferenceManager.h"
#include "ui/foundation/StyleUtil.h"

namespace {

using imtest::json;
using imtest::RecordedItem;
using imtest::RowModelTest;

class RowModels : public RowModelTest {
 protected:
  void SetUp() override {
    RowModelTest::SetUp();
    // A fatal failure in the base set-up only leaves that function, so without this check the next
    // line could use a view that was never made.
    if (HasFatalFailure()) return;
    // Must be the number that peerBubble() uses, or the colour checks of received rows would
    // compare with the wrong bubble.
    vc->peerContact()->textBubbleColor = 5;
  }
  // Works the colour out from the preference on each call, the same way as the rows are expected
  // to, so no fixed colour is written into the tests.
  QColor ownBubble() const {
    return StyleUtil::getBubbleColorByNumber(AccountPreferenceManager::instance().getBubbleColor(accountName));
  }
  static QColor peerBubble() { return StyleUtil::getBubbleColorByNumber(QVariant(5)); }
  // Builds a record in memory with a fresh id. Only the call test varies the send status; the
  // others take the default of 2.
  ChatPtr message(int kind, bool own, const QJsonObject& payload, int status = 2) {
    ChatPtr chat =
        record(++lastId, kind, own ? accountName : QStringLiteral("peer"), 1700000000, 1700000100, json(payload));
    chat->sendStatus = status;
    return chat;
  }
  qint64 lastId = 0;
};

TEST_F(RowModels, VoiceRowsNeedTheStoredFileName) {
  // If both bubbles had the same colour, the mask colour checks could not tell an own row from a
  // received one.
  ASSERT_NE(ownBubble(), peerBubble());
  const QString stored = storedMedia(QStringLiteral("voice1.m4a"));
  IMMessageUIModelPtr own = vc->createVoiceUIModel(
      message(3, true, {{"voice_path", stored}, {"voice_duration", 3.5}, {"forward_from", "*"}}));
  ASSERT_TRUE(own);
  ASSERT_TRUE(items.voice);
  EXPECT_EQ(items.voice->url.toLocalFile(), DNMRMediaFileManager::getFilePathByFileName(stored));
  EXPECT_DOUBLE_EQ(items.voice->duration, 3.5);
  EXPECT_TRUE(items.voice->appliesMediaViewMaskAsOutgoing);
  EXPECT_EQ(items.voice->maskColor, ownBubble());
  // The text colour depends on the message, so it is asked of the view for this row's own record.
  EXPECT_EQ(items.voice->textColor, vc->getTextColorByMessage(*own->tag));
  // A forwarded message must give a text that is both present and not empty; without the key the
  // value is absent, as checked further down.
  ASSERT_TRUE(items.voice->forwardDisplayString);
  EXPECT_FALSE(items.voice->forwardDisplayString->isEmpty());
  EXPECT_EQ(own->senderDisplayName, accountName);
  EXPECT_EQ(own->msgType, 3);
  EXPECT_EQ(dynamic_cast<RecordedItem*>(own->item.get())->kind, QStringLiteral("voice"));

  // An incoming voice whose file is not downloaded yet still names where it will be.
  IMMessageUIModelPtr incoming = vc->createVoiceUIModel(message(3, false, {{"voice_path", "later.m4a"}}));
  ASSERT_TRUE(incoming);
  EXPECT_FALSE(items.voice->appliesMediaViewMaskAsOutgoing);
  EXPECT_EQ(items.voice->maskColor, peerBubble());
  EXPECT_EQ(items.voice->textColor, StyleUtil::colorWithHex(QStringLiteral("03071A")));
  // A payload without a duration gives 0; it does not cost the message its row.
  EXPECT_DOUBLE_EQ(items.voice->duration, 0);
  EXPECT_FALSE(items.voice->forwardDisplayString);
  EXPECT_EQ(incoming->senderDisplayName, vc->peerContact()->searchKey());

  // No file name, an empty one, one that is not text, or one that leaves the media folder.
  for (const QJsonObject& payload : {QJsonObject{}, QJsonObject{{"voice_path", ""}}, QJsonObject{{"voice_path", 12}},
                                     QJsonObject{{"voice_path", "../../secret.m4a"}}}) {
    // The payload is printed on failure, since the loop runs the same check on four of them.
    EXPECT_FALSE(vc->createVoiceUIModel(message(3, false, payload))) << json(payload).toStdString();
  }
}

TEST_F(RowModels, ContactCardsNameAStoredContactOrTheUserThemself) {
  // The card's user name decides whose contact is shown, and the sender decides the bubble: here
  // the peer sends the account's own card.
  IMMessageUIModelPtr self = vc->createContactInfoUIModel(message(34, false, {{"user_name", accountName}}));
  ASSERT_TRUE(self);
  ASSERT_TRUE(items.contact);
  // The very object the view already holds for the login account, not a second copy read from
  // storage.
  EXPECT_EQ(items.contact->contact, vc->loginAccountContactObj);
  EXPECT_FALSE(items.contact->appliesMediaViewMaskAsOutgoing);
  EXPECT_EQ(items.contact->maskColor, peerBubble());

  // The reverse case: an own message with the peer's card takes the stored contact and the
  // outgoing colour.
  IMMessageUIModelPtr peer = vc->createContactInfoUIModel(message(34, true, {{"user_name", "peer"}}));
  ASSERT_TRUE(peer);
  ASSERT_TRUE(items.contact->contact);
  EXPECT_EQ(items.contact->contact->accountName, QStringLiteral("peer"));
  EXPECT_TRUE(items.contact->appliesMediaViewMaskAsOutgoing);
  EXPECT_EQ(items.contact->maskColor, ownBubble());

  // A missing name, one that is not text, and one that no stored contact has all give no row, so
  // there is no card with an empty contact.
  for (const QJsonObject& payload :
       {QJsonObject{}, QJsonObject{{"user_name", 42}}, QJsonObject{{"user_name", "nobody-stored"}}}) {
    EXPECT_FALSE(vc->createContactInfoUIModel(message(34, false, payload))) << json(payload).toStdString();
  }
}

TEST_F(RowModels, StickersOfOwnedAndUnknownSets) {
  imrowitems::Services s = items.services();
  QStringList lookedUp;
  // Knows set 7 only. The set id arrives as text even when the payload holds it as a number, so
  // the first request is noted as "7/s1".
  s.getStickerByStickerSetID = [&](const QString& set, const QString& id) -> std::optional<imrowitems::RowSticker> {
    lookedUp << set + QStringLiteral("/") + id;
    if (set != QStringLiteral("7")) return std::nullopt;
    return imrowitems::RowSticker{QStringLiteral("smile"), 7, id, QUrl(QStringLiteral("https://s.example/7/s1.png")),
                                  QUrl::fromLocalFile(QStringLiteral("/tmp/s1.png"))};
  };
  IMViewController::setRowItemServices(s);

  IMMessageUIModelPtr owned = vc->createStickerUIModel(message(33, true, {{"productId", 7}, {"stickerId", "s1"}}));
  ASSERT_TRUE(owned);
  // Both addresses of the found sticker, remote and local, are copied to the row.
  EXPECT_EQ(owned->stickerUrl, QUrl(QStringLiteral("https://s.example/7/s1.png")));
  EXPECT_EQ(owned->stickerFileUrl, QUrl::fromLocalFile(QStringLiteral("/tmp/s1.png")));
  ASSERT_TRUE(items.sticker);
  EXPECT_EQ(items.sticker->sticker.name, QStringLiteral("smile"));
  EXPECT_TRUE(items.sticker->appliesMediaViewMaskAsOutgoing);
  EXPECT_EQ(items.sticker->maskColor, ownBubble());
  // No quote in the payload leaves the id unset instead of 0.
  EXPECT_FALSE(items.sticker->quoteGlobalId);

  // A set the user does not have: a sticker named "temp", made by the sticker service when it is there.
  IMMessageUIModelPtr unknown = vc->createStickerUIModel(message(33, false, {{"productId", "9"}, {"stickerId", "x"}}));
  ASSERT_TRUE(unknown);
  EXPECT_EQ(items.sticker->sticker.name, QStringLiteral("temp"));
  // The payload gives the set id as the text "9", and the sticker carries it as the number 9.
  EXPECT_EQ(items.sticker->sticker.stickerSetID, 9);
  EXPECT_EQ(items.sticker->sticker.stickerID, QStringLiteral("x"));
  // With no function for making stickers installed, the "temp" one has only its name and ids, so
  // the row has no address.
  EXPECT_TRUE(unknown->stickerUrl.isEmpty());
  // Builds the address from set and id, which shows that both are passed on: set 9 and id x must
  // give /9/x.png.
  s.newSticker = [](const QString& name, qint64 set, const QString& id) {
    return imrowitems::RowSticker{
        name, set, id, QUrl(QStringLiteral("https://s.example/%1/%2.png").arg(set).arg(id)), {}};
  };
  IMViewController::setRowItemServices(s);
  unknown = vc->createStickerUIModel(message(33, false, {{"productId", "9"}, {"stickerId", "x"}}));
  EXPECT_EQ(unknown->stickerUrl, QUrl(QStringLiteral("https://s.example/9/x.png")));
  EXPECT_EQ(items.sticker->sticker.name, QStringLiteral("temp"));
  // The user's own sets are asked first each time, also once newSticker is installed, so the
  // unknown sticker appears twice.
  EXPECT_EQ(lookedUp, (QStringList{"7/s1", "9/x", "9/x"}));

  // Set id and sticker id are both required; with either one missing there is no row.
  EXPECT_FALSE(vc->createStickerUIModel(message(33, false, {{"stickerId", "x"}})));
  EXPECT_FALSE(vc->createStickerUIModel(message(33, false, {{"productId", 7}})));
}

TEST_F(RowModels, AStickerQuotingAMessageGetsItOnceTheCacheHasIt) {
  roomtest::Msg quoted;
  quoted.room = roomId;
  // The payloads below quote this id, so the record must be stored before a row asks for it.
  quoted.globalId = 8800;
  quoted.serverTime = 1699999000.0;
  addMessage(quoted);
  // The quoted sender's name is known first (it is looked up off the GUI thread as well, and a
  // late one reaches only the view's own sticker items, not the recorded ones).
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return vc->getDisplayNameFromAccountName(QStringLiteral("peer")) != QStringLiteral("peer"); }));
  // The older key's misspelling is what the service sends; "global_id" is read when it is absent.
  const QJsonObject payload{{"productId", 7}, {"stickerId", "s1"}, {"quote", QJsonObject{{"qoute_global_id", 8800}}}};
  IMMessageUIModelPtr row = vc->createStickerUIModel(message(33, false, payload));
  ASSERT_TRUE(row);
  ASSERT_TRUE(items.sticker);
  EXPECT_EQ(items.sticker->quoteGlobalId, 8800);
  EXPECT_FALSE(items.sticker->quoteChat);  // read off the GUI thread, not waited for
  // A row made by a direct call is not in the view's list, so the test adds it for the view to
  // hold when the quote arrives.
  vc->messages.append(row);
  ASSERT_TRUE(testsupport::spinUntil([&] { return items.sticker->quoteChat != nullptr; }));
  EXPECT_EQ(items.sticker->quoteChat->global_id, 8800);
  EXPECT_EQ(items.sticker->quoteDisplayName, vc->getDisplayNameFromAccountName(QStringLiteral("peer")));
  EXPECT_EQ(dynamic_cast<RecordedItem*>(row->item.get())->kind, QStringLiteral("sticker"));
  // Made once without the quote and once more with it, so the row must not hold on to its first
  // item.
  EXPECT_EQ(items.made.count(QStringLiteral("sticker")), 2);

  // Cached now: the next row has its quote at once.
  items.sticker.reset();
  // The same quote under the newer key, which must lead to the same message.
  const QJsonObject other{{"productId", 7}, {"stickerId", "s1"}, {"quote", QJsonObject{{"global_id", 8800}}}};
  ASSERT_TRUE(vc->createStickerUIModel(message(33, false, other)));
  // Checked without waiting: a cached quote has to be there when the call returns.
  ASSERT_TRUE(items.sticker && items.sticker->quoteChat);
  EXPECT_EQ(items.sticker->quoteGlobalId, 8800);
}

TEST_F(RowModels, CallRecordsByTheirSendStatus) {
  struct Case {
    bool own;
    int status;
    QString description;
    bool success;
  };
  const QString stored = QStringLiteral("Voice call 01:02");
  // Status 4 is a completed call from either side and shows the stored line. With any other status
  // used here, the text is replaced: an own call with status 2 reads as cancelled, a received one
  // with status 3 as missed.
  const Case cases[] = {{true, 4, stored, true},
                        {false, 4, stored, true},
                        {true, 2, foundation::localized(QStringLiteral("call_history_canceled")), false},
                        {false, 3, foundation::localized(QStringLiteral("call_history_missed")), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.own << " " << c.status);
    // A call record's text is the call's own line, not a JSON payload.
    ChatPtr call = message(1, c.own, {}, c.status);
    call->setText(stored);
    IMMessageUIModelPtr row = vc->createCallInfoUIModel(call);
    ASSERT_TRUE(row);
    // The line goes to the item only; the row's own text stays empty.
    EXPECT_TRUE(row->text.isEmpty());
    ASSERT_TRUE(items.call);
    EXPECT_EQ(items.call->callDescription, c.description);
    EXPECT_EQ(items.call->isNormalCallSuccess, c.success);
    EXPECT_TRUE(items.call->isNormalCall);
    EXPECT_EQ(items.call->isSelf, c.own);
    EXPECT_EQ(items.call->appliesMediaViewMaskAsOutgoing, c.own);
    EXPECT_EQ(items.call->maskColor, c.own ? ownBubble() : peerBubble());
    EXPECT_EQ(items.call->textColor, vc->getTextColorByMessage(*row->tag));
  }
  // Guards the cases above: a translation that merely echoed its key would satisfy them on both
  // sides of the comparison.
  EXPECT_NE(foundation::localized(QStringLiteral("call_history_canceled")), QStringLiteral("call_history_canceled"));
}

TEST_F(RowModels, FileRowsFromTheirPayloads) {
  const QString stored = storedMedia(QStringLiteral("report-stored.pdf"));
  // A real file outside the media folder, as a payload's "ori_path" may name one.
  const QString outside = touch(dir.filePath(QStringLiteral("report.pdf")));
  // A file in the media folder whose name two received source paths end in.
  const QString sameNameInMedia = storedMedia(QStringLiteral("saved-copy.pdf"));
  struct Case {
    const char* name;
    bool own;
    QJsonObject payload;
    // Whether the row has a file to open; where it does, that file is the stored report.
    bool fileURL;
    QString saveAs;  // the expected path; empty: none
    int mask;
    qint64 size;
  };
  // A save-as file is found by the last part of the source path, with either kind of slash:
  // C:\Users\x\saved-copy.pdf leads to saved-copy.pdf in the media folder, while report.pdf has no
  // namesake there. The size may be a number or text, so "77" is read as 77 and a missing one as
  // 0, but the expiry mark counts only as a number.
  const Case cases[] = {
      {"stored, its source path names no file here", true,
       QJsonObject{{"file_path", stored}, {"ori_path", outside}, {"file_size", 2048}, {"file_name", "report.pdf"}},
       true, QString(), 0, 2048},
      {"a received path counts only by its name in the media folder", false,
       QJsonObject{{"file_path", stored}, {"ori_path", dir.filePath(QStringLiteral("saved-copy.pdf"))}}, true,
       DNMRMediaFileManager::getFilePathByFileName(sameNameInMedia), 0, 0},
      {"a Windows path likewise", false, QJsonObject{{"ori_path", QStringLiteral("C:\\Users\\x\\saved-copy.pdf")}},
       false, DNMRMediaFileManager::getFilePathByFileName(sameNameInMedia), 0, 0},
      {"not downloaded yet", false, QJsonObject{{"file_path", "missing.pdf"}, {"file_name", "report.pdf"}}, false,
       QString(), 0, 0},
      {"source file gone", true,
       QJsonObject{{"file_path", ""}, {"ori_path", dir.filePath(QStringLiteral("gone.pdf"))}, {"file_name", "a"}},
       false, QString(), 0, 0},
      {"expired", false, QJsonObject{{"expired", 1}, {"file_size", "77"}, {"file_name", "old.zip"}}, false, QString(),
       1, 77},
      {"expired as text is not expired", false, QJsonObject{{"expired", "1"}}, false, QString(), 0, 0},
      {"a name outside the media folder", false, QJsonObject{{"file_path", "../report-stored.pdf"}}, false, QString(),
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IMMessageUIModelPtr row = vc->createFileUIModel(message(8, c.own, c.payload));
    ASSERT_TRUE(row);
    // File rows have no item either, so everything they show is read from the row.
    EXPECT_FALSE(row->item);
    EXPECT_EQ(!row->fileURL().isEmpty(), c.fileURL);
    if (c.fileURL) {
      EXPECT_EQ(row->fileURL().toLocalFile(), DNMRMediaFileManager::getFilePathByFileName(stored));
    }
    EXPECT_EQ(row->saveAsFileURL().toLocalFile(), c.saveAs);
    EXPECT_EQ(row->maskType, c.mask);
    EXPECT_EQ(row->fileSize, c.size);
    // A payload without a file name gives an empty text, not a missing row.
    EXPECT_EQ(row->text, c.payload.value(QStringLiteral("file_name")).toString());
    EXPECT_EQ(row->senderDisplayName, c.own ? accountName : vc->getDisplayNameFromAccountName(QStringLiteral("peer")));
    // None of these payloads has a forwarded-from key; the row after the loop covers that.
    EXPECT_FALSE(row->forwardFrom);
  }
  IMMessageUIModelPtr forwarded = vc->createFileUIModel(message(8, false, {{"forward_from", "peer"}}));
  ASSERT_TRUE(forwarded->forwardFrom);
  EXPECT_TRUE(forwarded->forwardFrom->plainText().contains(vc->getDisplayNameFromAccountName("peer")));
  // A payload that does not parse is an empty one: still a row.
  ChatPtr broken = message(8, false, {});
  // Replaces the payload after the record is built, since message() can only write valid JSON.
  broken->setText(QStringLiteral("{not json"));
  EXPECT_TRUE(vc->createFileUIModel(broken));
}

}  // namespace
