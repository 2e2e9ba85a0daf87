// Clicks on the message cells of the one-to-one chat view: the bubble by kind, jumps to quoted
// messages, videos, picture downloads and when a picture counts as expired, file rows and their
// links, reactions, and ticking rows in select mode.
#include <QFile>
#include <QMenu>

#include "../chat/PictureDownloadCases.h"
#include "../chat/SelectLimitCases.h"
#include "../chat/ShownToast.h"
#include "../chat/StickerWindowPages.h"
#include "../chat/VideoDownloadCases.h"
#include "CellClicksTestSupport.h"
#include "PostedNotifications.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Contact.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMMessageAlbumItem.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/cells/MessageLinks.h"

namespace {

using clickstest::ClicksTest;
using Services = imcellclicks::Services;
// Clicks cells through the chat view's own entry points while the services and actions behind them
// are replaced by recorders. Most recorders append a line to one ordered list, so a test reads
// what a click did as a list of strings; notifications, toasts and the database are checked beside
// it. SetUp installs the recorders, then a test builds records, turns them into rows, loads them
// into a view and fetches cells by row. Fixture fields such as the item values, the free space and
// the picture answer are read at the time of the click, so a test can change them between clicks.
// Work that ends later is waited for with a spin before the list is compared.
constexpr double kStart = 1700000000;

using Posted = testsupport::PostedNotifications;

// The recorders capture the fixture by pointer, so they must not outlive it; TearDown resets the
// actions and the link opener before the base fixture is torn down.
class CellClicks : public ClicksTest {
 protected:
  void SetUp() override {
    ClicksTest::SetUp();
    if (HasFatalFailure()) return;
    // Every later service and system service records what it is asked.
    Services s;
    // All rows share this one set of values, whichever row is asked about. A flag set for one
    // click therefore holds for the next row too until the test clears it.
    s.itemValues = [this](IMViewController&, const IMMessageUIModel&) { return values; };
    s.onBotAction = [this](IMViewController&, const QJsonObject& a) { calls << "bot " + imtest::json(a); };
    s.canInfoMessage = [this](IMViewController&, const IMMessageUIModel&) { return infoAllowed; };
    // The message's global id is printed here, while the transfer recorders below print its chat
    // id; -1 stands for an id that is not set.
    s.showMessageInfo = [this](IMViewController&, const std::shared_ptr<MessageProtocol>& r) {
      calls << QStringLiteral("info %1").arg(r->global_id.value_or(-1));
    };
    // The way back is kept, not run, so a test can check the bar first and then call goBack()
    // itself.
    s.showGoBackReplyView = [this](IMViewController&, std::function<void()> back) {
      calls << QStringLiteral("go-back bar");
      goBack = std::move(back);
    };
    s.transfers.userCancelUploadChat = [this](const std::shared_ptr<MessageProtocol>& r) {
      calls << QStringLiteral("cancel upload %1").arg(r->chatId().value_or(-1));
    };
    s.transfers.userCancelDownloadChat = [this](const std::shared_ptr<MessageProtocol>& r) {
      calls << QStringLiteral("cancel download %1").arg(r->chatId().value_or(-1));
    };
    // The call is logged before the answer is given, so an answer that opens the file at once
    // still comes second in the list.
    s.transfers.downLoadPhoto = [this](const std::shared_ptr<MessageProtocol>& r,
                                       imcellclicks::Transfers::PhotoDone done) {
      calls << QStringLiteral("download photo %1").arg(r->chatId().value_or(-1));
      photoAnswer(std::move(done));
    };
    // Both callbacks are stored for the test to fire later, which leaves the download open after
    // the click returns.
    s.transfers.downLoadVideo = [this](const std::shared_ptr<MessageProtocol>& r,
                                       std::function<void(qint64, qint64)> progress, std::function<void()> failed) {
      calls << QStringLiteral("download video %1").arg(r->chatId().value_or(-1));
      videoProgress = std::move(progress);
      videoFailed = std::move(failed);
    };
    s.transfers.freeDiskSpace = [this] { return freeSpace; };
    s.transfers.openFile = [this](const QString& path) { calls << "open " + path; };
    IMViewCellClicks::setServices(s);

    imcellclicks::Actions a;
    a.resendMessageByObject = [this](IMViewController&, const IMMessageUIModelPtr& m) {
      calls << QStringLiteral("resend %1").arg(m->tag->chatId().value_or(-1));
    };
    // The flag is printed as a number: "delete row 0 0" means row 0 with all set to false.
    a.deleteMessageByRow = [this](IMViewController&, int row, bool all) {
      calls << QStringLiteral("delete row %1 %2").arg(row).arg(all);
    };
    a.deleteMessageByDatas = [this](IMViewController&, const QList<std::shared_ptr<MessageProtocol>>& items, bool all) {
      calls << QStringLiteral("delete %1 items %2").arg(items.size()).arg(all);
    };
    a.openFolderByObject = [this](IMViewController&, const IMMessageUIModelPtr&) { calls << "reveal"; };
    a.saveAsFileByObject = [this](IMViewController&, const IMMessageUIModelPtr&) { calls << "save as"; };
    a.quickUnsendByObject = [this](IMViewController&, const IMMessageUIModelPtr& m) {
      calls << QStringLiteral("quick unsend %1").arg(m->tag->chatId().value_or(-1));
    };
    a.showFeedbackSelectView = [this](IMViewController&, int v) { calls << QStringLiteral("picker %1").arg(v); };
    a.updateConfirmTitle = [this](IMViewController&) { calls << "title"; };
    // The default QRect is null and stands for a closed quote bar; a test opens the bar by giving
    // the field a real size.
    a.selectMessageViewFrame = [this](IMViewController&) { return quoteBar; };
    a.openPostDetailVC = [this](IMViewController&, qint64 id) { calls << "post " + QString::number(id); };
    imcellclicks::setActionsForTesting(a);
    IMViewController::Later l;
    l.hideGoBackReplyView = [this](IMViewController&) { calls << "hide go-back bar"; };
    IMViewController::setLater(l);
    links::setLinkOpenerForTesting([this](const QUrl& url) { calls << "link " + url.toString(); });
  }
  void TearDown() override {
    imcellclicks::setActionsForTesting({});
    links::setLinkOpenerForTesting({});
    ClicksTest::TearDown();
  }

  // A loaded view showing the rows, their records in memory.
  IMViewController& showRecords(const QList<IMMessageUIModelPtr>& rows) {
    IMViewController& vc = loadedView();
    vc.messages = rows;
    vc.tableView()->setDataSource(&vc);
    calls.clear();
    return vc;
  }
  // The row's tag is the very record passed in, so a later change to the record is seen by the
  // next click without rebuilding the row. No item is set; a test that needs one adds it. A record
  // without a message type counts as type 0.
  IMMessageUIModelPtr rowOf(const ChatPtr& chat) {
    auto m = std::make_shared<IMMessageUIModel>(chat->sender, QString(), chat->time);
    m->tag = chat;
    m->msgType = chat->messageType.value_or(0);
    return m;
  }
  IMTableCellView* cell(int row) { return view->tableView()->viewAtRow(row, true); }
  // A file that exists (rows keep only addresses of files that do).
  static QString realFile(const QString& name) {
    const QString path = testsupport::freshDir(QStringLiteral("files")) + QLatin1Char('/') + name;
    QFile out(path);
    // EXPECT is used because a fatal assertion needs a function returning void, and this one
    // returns the path.
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("data");
    return path;
  }

  QStringList calls;
  // Handed out for every row by the itemValues service above.
  imcellclicks::ItemValues values;
  bool infoAllowed = true;
  QRect quoteBar;
  std::function<void()> goBack;
  // 1 << 40 is 1,099,511,627,776 bytes, so space does not stop a download unless a test lowers it.
  quint64 freeSpace = 1ull << 40;
  // The default drops the callback, so a picture download started without an answer from the test
  // simply never finishes.
  std::function<void(imcellclicks::Transfers::PhotoDone)> photoAnswer = [](imcellclicks::Transfers::PhotoDone) {};
  std::function<void(qint64, qint64)> videoProgress;
  std::function<void()> videoFailed;
};

// Seven rows of different kinds are clicked in turn. Only the bot picture, the 102 file and the
// post write to the call list; the plain picture is seen through notifications, the sticker
// through the fake pages and the contact card through the head service.
TEST_F(CellClicks, TheBubbleOfEachKindDoesItsOwnThing) {
  ChatPtr image = record(1, Chat::kTypeImage, "peer", kStart);
  // With image_full_display and a tap_action in its payload, a picture runs the action, and the
  // recorder receives the tap_action object itself: {"data":"go"}.
  ChatPtr bigImage = record(2, Chat::kTypeImage, "peer", kStart + 1, kStart + 1,
                            imtest::json({{"image_full_display", true}, {"tap_action", QJsonObject{{"data", "go"}}}}));
  ChatPtr file102 = record(3, 102, "peer", kStart + 2);
  ChatPtr post = record(4, 700, "peer", kStart + 3);
  ChatPtr sticker = record(5, Chat::kTypeSticker, "peer", kStart + 4, kStart + 4,
                           imtest::json({{"productId", 12}, {"stickerId", "s1"}}));
  // The sticker's set is the user's first: the view's sticker window opens at its tab.
  stickerwindowtest::FakePages stickerPages;
  // Index 0 among the downloaded sets is expected to open as tab 1.
  stickerPages.downloaded = 0;
  ChatPtr album = record(6, Chat::kTypeAlbum, "peer", kStart + 5);
  ChatPtr card = record(7, Chat::kTypeContactCard, "peer", kStart + 6);
  QList<IMMessageUIModelPtr> rows;
  for (const ChatPtr& c : {image, bigImage, file102, post, sticker, album, card}) rows << rowOf(c);
  const QString notice = realFile(QStringLiteral("notice.png"));
  rows[2]->setFileURL(QUrl::fromLocalFile(notice));
  showRecords(rows);
  values.postNoteID = 77;
  values.contact = Contact::readByAccountName(QStringLiteral("peer"));
  QStringList cards;
  // This service captures the local list by reference, so it has to be removed before the test
  // returns.
  imhead::Services head;
  head.showContactInfo = [&](IMViewController&, const std::shared_ptr<Contact>& c, int reason) {
    cards << QStringLiteral("%1 %2").arg(c ? c->accountName : QString()).arg(reason);
  };
  IMViewController::setHeadServices(head);

  Posted posted({imhead::kShowGalleryNotification, imcellclicks::kSelectGalleryItemNotification});
  view->tableViewDidClickCustomViewByCell(cell(0));
  // The order counts: the gallery is shown first and only then told which item to select.
  EXPECT_EQ(posted.entries,
            (QStringList{imhead::kShowGalleryNotification, imcellclicks::kSelectGalleryItemNotification}));
  // The notification carries the same record object as the row, not another one with equal
  // contents.
  EXPECT_EQ(posted.objects.at(1).value<ChatPtr>(), image);
  for (int row = 1; row < rows.size(); ++row) view->tableViewDidClickCustomViewByCell(cell(row));
  // Three entries for six clicks: the sticker, the album and the contact card must add nothing
  // here.
  EXPECT_EQ(calls, (QStringList{"bot {\"data\":\"go\"}", "open " + notice, "post 77"}));
  EXPECT_EQ(stickerPages.log.last(), QStringLiteral("stickerPage tab 1"));
  EXPECT_EQ(stickerwindowtest::shownPage(view->composeBar()->stickerWindow()), QStringLiteral("stickerPage"));
  // The number is the reason passed along with the contact: 4 from the card's bubble, and 8 from
  // the avatar below.
  EXPECT_EQ(cards, QStringList{QStringLiteral("peer 4")});
  // The avatar opens the peer's card with its own reason.
  view->tableViewDidClickAvatarImageByCell(cell(0));
  EXPECT_EQ(cards.last(), QStringLiteral("peer 8"));
  IMViewController::setHeadServices({});
}

// The note id is accepted as a number (55) and as text ("56"). The third payload has none, so
// three clicks give two entries.
TEST_F(CellClicks, ACommentNoticeOpensThePostItsPayloadNames) {
  ChatPtr comment = record(1, 702, "peer", kStart, kStart,
                           imtest::json({{"note_id", 55}, {"comment_msg", "nice"}, {"creator_name", "peer"}}));
  ChatPtr textId = record(2, 702, "peer", kStart + 1, kStart + 1, imtest::json({{"note_id", "56"}}));
  ChatPtr noNote = record(3, 702, "peer", kStart + 2, kStart + 2, imtest::json({{"comment_msg", "nice"}}));
  showRecords({rowOf(comment), rowOf(textId), rowOf(noNote)});
  for (int row = 0; row < 3; ++row) view->tableViewDidClickCustomViewByCell(cell(row));
  EXPECT_EQ(calls, (QStringList{"post 55", "post 56"}));
}

TEST_F(CellClicks, ALocationOpensTheDeploymentsMapPage) {
  ChatPtr place =
      record(1, 0, "peer", kStart, kStart,
             imtest::json({{"msg", "here"}, {"location", QJsonObject{{"latitude", 25.03}, {"longitude", 121.56}}}}));
  IMViewController& vc = showRecords({rowOf(place)});
  auto* text = dynamic_cast<IMMessageTextItem*>(vc.messages[0]->item.get());
  // Rows made by rowOf carry no item, so the view's own builder supplies the text item, and the
  // data source is set again to have the cell bound to the new row.
  if (!text) {
    vc.messages[0] = vc.createTextInfoUIModel(place);
    vc.tableView()->setDataSource(&vc);
    text = dynamic_cast<IMMessageTextItem*>(vc.messages[0]->item.get());
  }
  ASSERT_TRUE(text);
  // Set directly on the item, so the click does not depend on how the payload's location was
  // parsed.
  text->locationInfo = QJsonObject{{"latitude", 25.03}, {"longitude", 121.56}};
  vc.tableViewDidClickCustomViewByCell(cell(0));
  ASSERT_EQ(calls.size(), 1);
  // Skips the five characters of "link " that the recorder puts before the address.
  EXPECT_EQ(QUrl(calls[0].mid(5)), links::mapPageUrl(25.03, 121.56));
}

// The reply is a sticker held in memory, while the quoted message is stored, since the jump has to
// find it by its global id. The last argument of the jump tells whether it starts from a text.
TEST_F(CellClicks, AQuoteJumpsToItsMessageWithAWayBack) {
  const qint64 quotedId = addText(QStringLiteral("the original"), 7001, kStart - 600);
  const qint64 stickerId = addMessage([&] {
    roomtest::Msg m;
    m.room = roomId;
    m.kind = Chat::kTypeSticker;
    m.time = m.serverTime = kStart;
    m.globalId = 7002;
    return m;
  }());
  (void)quotedId;
  (void)stickerId;
  ChatPtr reply = record(10, Chat::kTypeSticker, "peer", kStart + 60);
  IMViewController& vc = showRecords({rowOf(reply)});

  // Quote bar hidden: the go-back bar shows and the quoted message is highlighted.
  vc.cellClicks().jumpToQuotedMessage(reply, 7001, false);
  // The highlight arrives after the call returns, so it is waited for; the global id proves the
  // right message was found.
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc.yellowBGChat && vc.yellowBGChat->global_id == 7001; }));
  EXPECT_EQ(calls, QStringList{QStringLiteral("go-back bar")});
  ASSERT_TRUE(goBack);
  goBack();
  EXPECT_EQ(calls.last(), QStringLiteral("hide go-back bar"));

  // With the quote bar open, no go-back bar.
  calls.clear();
  // Without this reset the highlight from the first jump would end the next wait at once.
  vc.yellowBGChat.reset();
  quoteBar = QRect(0, 400, 700, 60);
  vc.cellClicks().jumpToQuotedMessage(reply, 7001, false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc.yellowBGChat != nullptr; }));
  EXPECT_TRUE(calls.isEmpty());

  // A sticker quoting a message no longer stored: nothing at all.
  vc.yellowBGChat.reset();
  vc.cellClicks().jumpToQuotedMessage(reply, 99999, false);
  // Something that must not happen cannot be waited for, so pending work is run to its end before
  // checking that nothing was recorded.
  testsupport::drain();
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_FALSE(vc.yellowBGChat);
  // From a text the go-back bar shows even then, whatever the quote bar does.
  vc.cellClicks().jumpToQuotedMessage(reply, 99999, true);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !calls.isEmpty(); }));
  EXPECT_EQ(calls, QStringList{QStringLiteral("go-back bar")});
}

// The order of the checks shows in the rows: a running transfer is cancelled, a stored file is
// opened, and only a video with neither is downloaded, provided it has a key and there is room.
TEST_F(CellClicks, AVideoCancelsOpensRefusesOrDownloads) {
  const QString mb100 = imtest::json({{"video_key", "vk-1"}, {"video_size", qint64(videodownloadcases::kVideoSize)}});
  ChatPtr own = record(1, Chat::kTypeVideo, accountName, kStart, kStart, mb100);
  // Marks the video as sent from this device, so its running transfer is an upload; the peer's
  // video on the next row is a download.
  own->fromDevice = 1;
  ChatPtr peer = record(2, Chat::kTypeVideo, "peer", kStart + 1, kStart + 1, mb100);
  ChatPtr stored = record(3, Chat::kTypeVideo, "peer", kStart + 2, kStart + 2, mb100);
  // No key and no stored file: there is nothing to open or fetch, so the click is silent.
  ChatPtr keyless = record(4, Chat::kTypeVideo, "peer", kStart + 3, kStart + 3, imtest::json({{"video_size", 10}}));
  QList<IMMessageUIModelPtr> rows{rowOf(own), rowOf(peer), rowOf(stored), rowOf(keyless)};
  const QString clip = realFile(QStringLiteral("clip.mp4"));
  rows[2]->setFileURL(QUrl::fromLocalFile(clip));
  IMViewController& vc = showRecords(rows);

  // The values are shared, so this marks every row as downloading until it is cleared below.
  values.videoIsDownloading = true;
  vc.tableViewDidClickCustomViewByCell(cell(0));
  vc.tableViewDidClickCustomViewByCell(cell(1));
  EXPECT_EQ(calls, (QStringList{"cancel upload 1", "cancel download 2"}));
  values.videoIsDownloading = false;
  calls.clear();
  vc.tableViewDidClickCustomViewByCell(cell(2));
  vc.tableViewDidClickCustomViewByCell(cell(3));
  // One entry for two clicks: the stored clip opens and the keyless video does nothing.
  EXPECT_EQ(calls, QStringList{"open " + clip});

  // The video needs 4,096 bytes more than its size.
  calls.clear();
  Posted posted({imcellclicks::kPopupNormalAlertNotification, imcellclicks::kVideoDownloadProgressNotification});
  videodownloadcases::expectDownloadNeedsTheReserve([&] { vc.tableViewDidClickCustomViewByCell(cell(1)); }, freeSpace,
                                                    calls, posted, QStringLiteral("download video 2"));

  // Progress is posted with the video's key; no total, no post. A failure tells the file expired.
  ASSERT_TRUE(videoProgress && videoFailed);
  videodownloadcases::expectProgressPostedWithATotalOnly(videoProgress, posted, QStringLiteral("vk-1"));
  // Earlier steps have already posted, so the failure is measured as exactly one entry more than
  // this count.
  const qsizetype beforeFailure = posted.entries.size();
  videoFailed();
  ASSERT_TRUE(testsupport::spinUntil([&] { return posted.entries.size() == beforeFailure + 1; }));
  EXPECT_EQ(posted.msgs.last(), IMViewCellClicks::expiredFileAlertText().plainText());
}

// Each state the download can end in gets its own stored message, and both the alert and the saved
// expired mark are compared with the shared case table.
TEST_F(CellClicks, APictureIsMarkedExpiredOnlyOnTheServicesDefinitiveAnswer) {
  for (const picturedownloadcases::Case& c : picturedownloadcases::cases()) {
    if (!c.oneToOne) continue;
    SCOPED_TRACE(c.state);
    roomtest::Msg m;
    m.room = roomId;
    m.kind = Chat::kTypeImage;
    m.time = m.serverTime = kStart;
    // Adding the state keeps the global ids of the cases apart.
    m.globalId = 8000 + c.state;
    m.text = imtest::json({{"image_key", "img-1"}, {"thumb_path", "t.jpg"}});
    const qint64 id = addMessage(m);
    // Read back from the database so that the row has its real id; the mark is written to that
    // stored message and looked up by the same id below.
    const ChatPtr stored = Chat::read(id);
    IMViewController& vc = showRecords({rowOf(stored)});
    // An empty path with the case's state is how the service reports failure. The callback runs
    // inside the click, before the click returns.
    photoAnswer = [&](imcellclicks::Transfers::PhotoDone done) { done(QString(), c.state, QStringLiteral("failed")); };
    Posted posted({imcellclicks::kPopupNormalAlertNotification});
    IMTableCellView* shown = cell(0);
    vc.tableViewDidClickImageByCell(shown);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !posted.msgs.isEmpty(); }));
    EXPECT_EQ(posted.msgs, QStringList{picturedownloadcases::alertText(c)});
    // A cell that never made a progress indicator passes; one that did must have hidden it.
    EXPECT_TRUE(shown->imageHolderProgress ? shown->imageHolderProgress->hidden : true);
    // The alert may come before the mark is saved, so remaining work is finished before the
    // payload is read.
    testsupport::drain();
    // Reads the stored message again rather than trusting the copy held by the row.
    const std::optional<QJsonObject> payload = Chat::readEvenHide(id)->txtDict();
    EXPECT_EQ(payload->value("expired").toInt() == 1, c.expired);
    // Dropped after each case so that no state from this click reaches the next one.
    view.reset();
  }
}

TEST_F(CellClicks, APictureOpensWhenStoredOrDownloadedAndAnExpiredOneDoesNothing) {
  ChatPtr stored = record(1, Chat::kTypeImage, "peer", kStart);
  ChatPtr fetched = record(2, Chat::kTypeImage, "peer", kStart + 1);
  ChatPtr expired = record(3, Chat::kTypeImage, "peer", kStart + 2);
  QList<IMMessageUIModelPtr> rows{rowOf(stored), rowOf(fetched), rowOf(expired)};
  const QString a = realFile(QStringLiteral("a.jpg"));
  rows[0]->setFileURL(QUrl::fromLocalFile(a));
  // Marks the picture as expired, so the click neither opens nor downloads it.
  rows[2]->maskType = 1;
  IMViewController& vc = showRecords(rows);
  vc.tableViewDidClickImageByCell(cell(0));
  vc.tableViewDidClickImageByCell(cell(2));
  EXPECT_EQ(calls, QStringList{"open " + a});
  // The fresh record is downloaded and its file opened once it exists.
  const QString file = testsupport::freshDir(QStringLiteral("photos")) + QStringLiteral("/b.jpg");
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("jpg");
  out.close();
  roomtest::Msg m;
  m.room = roomId;
  m.kind = Chat::kTypeImage;
  m.time = kStart;
  const qint64 id = addMessage(m);
  // The record was made in memory with id 2. It takes the id of the message just stored, so the
  // download is logged under an id the database knows.
  std::dynamic_pointer_cast<Chat>(vc.messages[1]->tag)->setID(id);
  // A path with state 1 is a finished download. The file was written beforehand, because it is
  // opened only if it exists.
  photoAnswer = [&](imcellclicks::Transfers::PhotoDone done) { done(file, 1, QStringLiteral("Completed")); };
  calls.clear();
  vc.tableViewDidClickImageByCell(cell(1));
  ASSERT_TRUE(testsupport::spinUntil([&] { return calls.size() == 2; }));
  EXPECT_EQ(calls, (QStringList{QStringLiteral("download photo %1").arg(id), "open " + file}));
}

TEST_F(CellClicks, FileRowsAndTheirLinks) {
  ChatPtr failed = record(1, Chat::kTypeFile, accountName, kStart);
  // This status makes the own file a failed one, which changes what its two links do.
  failed->sendStatus = 404;
  ChatPtr sent = record(2, Chat::kTypeFile, accountName, kStart + 1, kStart + 1);
  ChatPtr received = record(3, Chat::kTypeFile, "peer", kStart + 2, kStart + 2);
  QList<IMMessageUIModelPtr> rows{rowOf(failed), rowOf(sent), rowOf(received)};
  // The saved address must exist for the row to keep it; a fresh directory is enough here.
  rows[2]->setSaveAsFileURL(QUrl::fromLocalFile(testsupport::freshDir(QStringLiteral("saved"))));
  IMViewController& vc = showRecords(rows);
  // A failed own file: link 0 resends, any other deletes at once, for the user alone.
  vc.tableViewDidClickBottomLabelByCell(cell(0), 0);
  vc.tableViewDidClickBottomLabelByCell(cell(0), 1);
  // A sent own file: link 1 saves; link 0 nothing. The peer's file: link 0 reveals the saved one.
  vc.tableViewDidClickBottomLabelByCell(cell(1), 0);
  vc.tableViewDidClickBottomLabelByCell(cell(1), 1);
  vc.tableViewDidClickBottomLabelByCell(cell(2), 1);
  vc.tableViewDidClickBottomLabelByCell(cell(2), 0);
  // Six clicks give four entries: link 0 of the sent file and link 1 of the received one do
  // nothing.
  EXPECT_EQ(calls, (QStringList{"resend 1", "delete row 0 0", "save as", "reveal"}));
  // The body: a transfer under way is cancelled, an own file's upload from this device.
  calls.clear();
  // The row shares this record, so the change takes effect without building the row again. It
  // makes the transfer on row 0 an upload from this device.
  failed->fromDevice = 1;
  // For file rows the running transfer is read from the cell, unlike videos, which use the shared
  // item values.
  cell(0)->setIsDownloading(true);
  cell(2)->setIsDownloading(true);
  vc.tableViewDidClickImageByCell(cell(0));
  vc.tableViewDidClickImageByCell(cell(2));
  // With no transfer running, a click on the body of the sent file saves it, as its link 1 does.
  cell(1)->setIsDownloading(false);
  vc.tableViewDidClickImageByCell(cell(1));
  EXPECT_EQ(calls, (QStringList{"cancel upload 1", "cancel download 3", "save as"}));
}

TEST_F(CellClicks, ReactionsUnderAMessageAndTheReactionButton) {
  ChatPtr text = record(1, 0, "peer", kStart, kStart);
  // "2,1" is a reaction and its count: reaction 2, given once. The parsed counts below therefore
  // hold 1 under the key "2".
  text->setFeedback_record(imtest::json({{"feedback_type", 1}, {"feedback_value", "2,1"}}));
  ChatPtr call = record(2, Chat::kTypeCall, "peer", kStart + 1, kStart + 1);
  ChatPtr kanban = record(3, 900, "peer", kStart + 2, kStart + 2);
  IMViewController& vc = showRecords({rowOf(text), rowOf(call), rowOf(kanban)});
  const std::optional<QVariantMap> info = vc.tableViewGetFeedbackInfoByRow(0);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->value("feedback_type").toInt(), 1);
  EXPECT_EQ(IMTableCellView::feedbackCountsFromValue(info->value("feedback_value")).value("2").toInt(), 1);
  EXPECT_FALSE(vc.tableViewGetFeedbackInfoByRow(1));
  // The rows are 0 to 2, so -1 and 3 lie just outside on either side and must give nothing instead
  // of reading past the list.
  EXPECT_FALSE(vc.tableViewGetFeedbackInfoByRow(-1));
  EXPECT_FALSE(vc.tableViewGetFeedbackInfoByRow(3));
  EXPECT_EQ(vc.needShowTableViewDidClickFeedbackButtonByCell(cell(0)), true);
  EXPECT_EQ(vc.needShowTableViewDidClickFeedbackButtonByCell(cell(1)), false);
  EXPECT_EQ(vc.needShowTableViewDidClickFeedbackButtonByCell(cell(2)), false);

  // The reactions open the read panel when the message offers it.
  vc.tableViewDidClickFeedbackInfoView(cell(0));
  // The second click is refused, so the list still holds only the entry from the first.
  infoAllowed = false;
  vc.tableViewDidClickFeedbackInfoView(cell(0));
  EXPECT_EQ(calls, QStringList{QStringLiteral("info 1001")});

  // The button: the user's own reaction is looked up, then the picker opens with it.
  calls.clear();
  // Two reactions to the same message, the user's own with value 3 and the peer's with value 6.
  // The picker must open with 3, which shows that the lookup goes by owner as well as by message.
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO FeedbackMessge (global_id, feedback_type, feedback_value, "
                                                "feedback_global_id, owner, chatroom_id) VALUES (?, 1, ?, ?, ?, ?)"),
                                 {90001, 3, 1001, accountName, roomId}));
    EXPECT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO FeedbackMessge (global_id, feedback_type, feedback_value, "
                                                "feedback_global_id, owner, chatroom_id) VALUES (?, 1, ?, ?, ?, ?)"),
                                 {90002, 6, 1001, QStringLiteral("peer"), roomId}));
  });
  vc.tableViewDidClickFeedbackButtonByCell(cell(0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !calls.isEmpty(); }));
  EXPECT_EQ(calls, QStringList{QStringLiteral("picker 3")});
  // Compares pointers: the message kept for the picker is the row's own record.
  EXPECT_EQ(vc.cellClicks().feedbackTempMessage, text);
  EXPECT_EQ(vc.feedbackMsgGlobalID, 1001);
  EXPECT_EQ(vc.feedbackMsgOwner, accountName);
  calls.clear();
  vc.tableViewDidClickFeedbackButtonByCell(cell(1));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !calls.isEmpty(); }));
  // No reaction is stored for this message, so the picker opens with -1, meaning nothing chosen
  // yet.
  EXPECT_EQ(calls, QStringList{QStringLiteral("picker -1")});

  // The quick-unsend button hands its row on.
  calls.clear();
  vc.tableViewDidClickQuickUnsendButtonByCell(cell(1));
  EXPECT_EQ(calls, QStringList{QStringLiteral("quick unsend 2")});
}

// The row is a plain text like the one that offers the button in the test above, so only the
// contact can make the difference. The new room must be set before the view is loaded.
TEST_F(CellClicks, NoReactionButtonWithABot) {
  const qint64 bot = addContact(QStringLiteral("@helper"));
  roomId = addRoom(bot, 1);
  ChatPtr text = record(1, 0, "@helper", kStart, kStart);
  IMViewController& vc = showRecords({rowOf(text)});
  EXPECT_EQ(vc.needShowTableViewDidClickFeedbackButtonByCell(cell(0)), false);
}

TEST_F(CellClicks, TickingInPostModeStopsAtTenAndOldFilesAreRefused) {
  QList<IMMessageUIModelPtr> rows;
  // Times are taken from the current clock because the age of a message matters here; the fixed
  // start time would make every file too old.
  const double now = double(QDateTime::currentSecsSinceEpoch());
  // Fills rows 0 to 10, one more than the limit. The album then becomes row 11, the old file row
  // 12 and the picture without a file row 13.
  for (int i = 0; i < 11; ++i) rows << rowOf(record(1 + i, 0, "peer", now - 600 + i, now - 600 + i));
  ChatPtr album = record(20, Chat::kTypeAlbum, "peer", now - 100, now - 100);
  for (int i = 0; i < 3; ++i) {
    auto photo = std::make_shared<AlbumMedia>();
    photo->albumMediaId = 300 + i;
    photo->messageType = Chat::kTypeImage;
    photo->time = now - 100;
    album->medias << photo;
  }
  rows << rowOf(album);
  // 40 days is 3,456,000 seconds, well past the 30-day limit.
  ChatPtr oldFile = record(30, Chat::kTypeFile, "peer", now - 40 * 86400, now - 40 * 86400);
  ChatPtr pictureless = record(31, Chat::kTypeImage, "peer", now - 50, now - 50);
  rows << rowOf(oldFile) << rowOf(pictureless);
  IMViewController& vc = showRecords(rows);
  // Out of select mode nothing is ticked.
  vc.tableViewDidClickSelectButton(cell(0));
  EXPECT_TRUE(vc.selectObjects.isEmpty());

  // The view is the Qt parent and deletes this widget; its presence is part of what puts the rows
  // into select mode.
  vc.selectConfirmView = new QWidget(&vc);
  vc.messageSelectMode = 4;
  // Starts from the actions already installed and changes one, so the recorders stay in place.
  imcellclicks::Actions a = imcellclicks::actions();
  a.canPostMessage = [](IMViewController&, const IMMessageUIModelPtr&) { return true; };
  imcellclicks::setActionsForTesting(a);
  for (int i = 0; i < 8; ++i) vc.tableViewDidClickSelectButton(cell(i));
  ASSERT_EQ(vc.selectObjects.size(), 8);
  calls.clear();
  // Eight and an album of three is eleven: refused.
  vc.tableViewDidClickSelectButton(cell(11));
  // A refused tick must not refresh the title either.
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_EQ(showntoast::text(vc), foundation::localized(imcellclicks::kSelectLimitKey));
  EXPECT_EQ(vc.selectObjects.size(), 8);
  vc.tableViewDidClickSelectButton(cell(8));
  vc.tableViewDidClickSelectButton(cell(9));
  EXPECT_EQ(vc.selectObjects.size(), 10);
  // The eleventh single row: ten are already ticked, so the count stays at ten.
  vc.tableViewDidClickSelectButton(cell(10));
  EXPECT_EQ(vc.selectObjects.size(), 10);
  // Unticking takes one out; the numbered boxes follow the order.
  vc.tableViewDidClickSelectButton(cell(0));
  EXPECT_EQ(vc.selectObjects.size(), 9);
  EXPECT_FALSE(vc.selectObjects.contains(vc.messages[0]->tag));
  // With row 0 gone, row 1 moves up from second to first and its box shows number 1.
  EXPECT_EQ(cell(1)->selectView.selectedImage.imageName, QStringLiteral("button_control_number1_on"));

  // In delete mode, the album ticks all its photos; a file past 30 days and a picture not loaded
  // only show the retention toast.
  vc.selectObjects.clear();
  vc.messageSelectMode = 1;
  calls.clear();
  // The toast of the refused tick may still be visible and would spoil the check for no toast
  // below.
  showntoast::hideAll(vc);
  vc.tableViewDidClickSelectButton(cell(11));
  EXPECT_EQ(vc.selectObjects.size(), 3);
  EXPECT_EQ(showntoast::text(vc), QString());
  vc.tableViewDidClickSelectButton(cell(12));
  EXPECT_EQ(showntoast::text(vc), foundation::localized(chatcells::kUnableToForwardKey));
  showntoast::hideAll(vc);
  vc.tableViewDidClickSelectButton(cell(13));
  EXPECT_EQ(showntoast::text(vc), foundation::localized(chatcells::kUnableToForwardKey));
  EXPECT_EQ(vc.selectObjects.size(), 3);
  // One title update for three clicks: the album changed the selection, while the two refused rows
  // did not.
  EXPECT_EQ(calls, (QStringList{"title"}));
  // Every photo selected: the album row counts as selected; ticking again unticks them all.
  vc.tableViewDidClickSelectButton(cell(11));
  EXPECT_TRUE(vc.selectObjects.isEmpty());
}

// The same steps are run in every select mode of the shared table, which says for each whether the
// limit applies.
TEST_F(CellClicks, TickingAnEleventhRowStopsAtTenInCardAndPostModesOnly) {
  QList<IMMessageUIModelPtr> rows;
  const double now = double(QDateTime::currentSecsSinceEpoch());
  // Running up to and including the limit makes one row more than may be ticked.
  for (int i = 0; i <= selectlimitcases::kLimit; ++i)
    rows << rowOf(record(1 + i, 0, "peer", now - 600 + i, now - 600 + i));
  IMViewController& vc = showRecords(rows);
  vc.selectConfirmView = new QWidget(&vc);
  imcellclicks::Actions a = imcellclicks::actions();
  a.canPostMessage = [](IMViewController&, const IMMessageUIModelPtr&) { return true; };
  imcellclicks::setActionsForTesting(a);
  const QString limitToast = foundation::localized(imcellclicks::kSelectLimitKey);
  for (const selectlimitcases::Case& c : selectlimitcases::cases()) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, or ticks left by the previous mode would be undone by the loop
    // instead of added to.
    vc.selectObjects.clear();
    vc.messageSelectMode = c.mode;
    for (int i = 0; i < selectlimitcases::kLimit; ++i) vc.tableViewDidClickSelectButton(cell(i));
    ASSERT_EQ(vc.selectObjects.size(), selectlimitcases::kLimit);
    // Only a toast caused by the extra click may count.
    showntoast::hideAll(vc);
    vc.tableViewDidClickSelectButton(cell(selectlimitcases::kLimit));
    // A mode with the limit stays at it, and any other mode takes one more.
    EXPECT_EQ(vc.selectObjects.size(), selectlimitcases::kLimit + (c.stopsAtTen ? 0 : 1));
    // Checked in both directions: the toast shows where ticking stops and is absent where it does
    // not.
    EXPECT_EQ(showntoast::text(vc) == limitToast, c.stopsAtTen);
  }
}

TEST_F(CellClicks, AnAlbumRowsPhotosShowTheSelectModeTheyAreBoundIn) {
  const double now = double(QDateTime::currentSecsSinceEpoch());
  ChatPtr album = record(20, Chat::kTypeAlbum, "peer", now - 100, now - 100);
  auto photo = std::make_shared<AlbumMedia>();
  photo->albumMediaId = 300;
  photo->messageType = Chat::kTypeImage;
  photo->time = now - 100;
  album->medias << photo;
  IMMessageUIModelPtr row = rowOf(album);
  // Built by hand because the test must keep the item to look at its flags after each binding.
  auto item = std::make_shared<IMMessageAlbumItem>();
  item->chat = album;
  item->medias = album->medias;
  row->item = item;
  IMViewController& vc = showRecords({row});
  ASSERT_TRUE(cell(0));
  EXPECT_FALSE(item->selectMode);

  // Ticking for a post numbers the photos; the rows are bound again.
  vc.selectConfirmView = new QWidget(&vc);
  vc.selectConfirmView->show();
  ASSERT_TRUE(vc.messageSelecting());
  vc.messageSelectMode = 4;
  vc.selectObjects << photo;
  // The flags are set when a row is bound to a cell, so a changed mode shows only after the table
  // has been reloaded.
  vc.tableView()->reloadData();
  ASSERT_TRUE(cell(0));
  EXPECT_TRUE(item->selectMode);
  EXPECT_TRUE(item->isCountingMode);
}

TEST_F(CellClicks, AnUploadingAlbumPhotoOffersCancelOrDeleteAndNeverDeletesAtOnce) {
  // No rows are needed: the media clicks are sent straight to the click handler.
  IMViewController& vc = showRecords({});
  vc.show();
  auto uploading = std::make_shared<AlbumMedia>();
  uploading->albumMediaId = 401;
  uploading->messageType = Chat::kTypeImage;
  uploading->sender = accountName;
  uploading->sendStatus = 1;
  uploading->fromDevice = 1;
  // Ten seconds old with status 1 counts as still sending, which the assertion below confirms
  // before the click is tried.
  uploading->time = platform::NetworkClock::sharedNetworkClock().now() - 10;
  ASSERT_TRUE(uploading->checkIsSending());
  vc.cellClicks().mediaViewLeftClickMedia(uploading);
  // The click itself only offers a menu; nothing is cancelled or deleted until an entry is chosen.
  EXPECT_TRUE(calls.isEmpty());
  QMenu* menu = vc.cellClicks().menuForTesting();
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), foundation::localized(imcellclicks::kCancelUploadKey));
  EXPECT_EQ(menu->actions()[1]->text(), foundation::localized(imcellclicks::kDeleteKey));
  // Triggered directly, so both entries of the one menu can be tried in turn.
  menu->actions()[0]->trigger();
  menu->actions()[1]->trigger();
  EXPECT_EQ(calls, (QStringList{"cancel upload 401", "delete 1 items 0"}));

  // A failed photo offers resending first.
  calls.clear();
  // The status stays 1 and only the age changes: at 400 seconds the upload no longer counts as
  // sending and is treated as failed.
  uploading->time = platform::NetworkClock::sharedNetworkClock().now() - 400;
  vc.cellClicks().mediaViewLeftClickMedia(uploading);
  // Fetched again, since the second click offers other entries than the first.
  menu = vc.cellClicks().menuForTesting();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->actions()[0]->text(), foundation::localized(imcellclicks::kResendKey));
  menu->actions()[0]->trigger();
  EXPECT_EQ(calls, QStringList{QStringLiteral("resend 401")});

  // A sent photo opens the gallery at it.
  calls.clear();
  // Together with a global id this makes the photo a sent one, so the click goes to the gallery
  // instead of a menu.
  uploading->sendStatus = 3;
  uploading->global_id = 5;
  Posted posted({imcellclicks::kSelectGalleryItemNotification});
  vc.cellClicks().mediaViewLeftClickMedia(uploading);
  EXPECT_EQ(posted.entries.size(), 1);
  // The gallery is pointed at the same photo object that was clicked.
  EXPECT_EQ(posted.objects.at(0).value<AlbumMediaPtr>(), uploading);
}

}  // namespace
