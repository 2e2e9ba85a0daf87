/*
 * Exercises the gallery's commands on the item shown: saving, opening, forwarding, reacting,
 * choosing a cover and editing. The fixture supplies the gallery and the media, while replaceable
 * functions in gallery::services() stand in for sending, downloading and choosing targets, so each
 * test records what the gallery asked for. Most tests first write media or store records, then set
 * the items and show the window, then trigger a command. Results that arrive later are awaited
 * with spinUntil, and drain is used before checking that something did not happen.
 */
#include <QDir>
#include <QFileInfo>

#include "GalleryWindowFixture.h"
#include "core/engine/IMManagerKeys.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/rooms/FeedbackGroupMessge.h"
#include "core/rooms/FeedbackMessage.h"
#include "core/session/LoginManager.h"

namespace {

using gallerytest::GalleryWindowTest;
using gallerytest::picture;
using gallerytest::pngBytes;

// The display name is the account name in capitals, so a test can tell which of the two the
// gallery uses: "bob" is shown as "BOB".
choose::Entry contact(const QString& name) {
  auto c = std::make_shared<Contact>();
  c->accountName = name;
  c->displayName = name.toUpper();
  return c;
}

// A group target, for checking that forwarding handles both kinds of entry and names a group by
// groupName.
choose::Entry group(qint64 id, const QString& name) {
  auto g = std::make_shared<GroupInfo>();
  g->groupId = id;
  g->groupName = name;
  return g;
}

// Adds two steps shared by the save and open tests, and serves as the base of the reaction tests
// further down.
class GalleryActionsTest : public GalleryWindowTest {
 protected:
  // A message picture stored in the media folder, shown in the gallery.
  void showStoredPicture(const QString& storedName) {
    // The file has to exist before the item is set and shown, so that the gallery finds it in the
    // media folder. The bytes are PNG whatever extension `storedName` carries.
    writeMedia(storedName, pngBytes(picture(QSize(120, 90), Qt::darkMagenta)));
    gallery->setChatArray({photoMessage({{QStringLiteral("image_path"), storedName}})});
    gallery->setSelectedIndex(0);
    gallery->show();
    // A failed ASSERT leaves this helper but not the calling test, which then goes on without a
    // picture.
    ASSERT_TRUE(pictureShown());
  }
  // Answers the save panel with `name` in a fresh folder and waits for the save to end.
  std::pair<QString, bool> saveAs(const QString& folder, const QString& name) {
    answer = QDir(folder).filePath(name);
    // Empty means that no result has come yet, which a plain pair could not tell from a save that
    // finished with `false`.
    std::optional<std::pair<QString, bool>> result;
    // Connected before the click, so a save that finishes inside the click is not missed.
    const auto connection = QObject::connect(gallery, &BVGalleryViewController::fileSaveFinished, gallery,
                                             [&result](const QString& path, bool saved) {
                                               result = {path, saved};
                                             });
    gallery->downloadButtonClick();
    EXPECT_TRUE(testsupport::spinUntil([&] { return result.has_value(); }));
    // The handler writes to a local variable, so the connection must end before this function
    // returns. Otherwise the next save would write through a dangling reference.
    QObject::disconnect(connection);
    // If the wait timed out, the caller gets an empty path and `false`.
    return result.value_or(std::pair<QString, bool>{});
  }
};

TEST_F(GalleryActionsTest, SavingAMessagePictureNamesItSafelyAndNeverOverwrites) {
  showStoredPicture(QStringLiteral("0123456789abcdef.png"));
  const QString folder = testsupport::freshDir(QStringLiteral("saves"));
  // Made in advance to stand for a user's file with the same name. Its content is compared at the
  // end to show that it was not overwritten.
  QFile existing(QDir(folder).filePath(QStringLiteral("taken.jpg")));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("keep me");
  existing.close();
  struct Case {
    QString typed;
    QString savedAs;  // null: refused
  };
  // The order matters. "trip" creates trip.jpg, so typing "trip.jpg" next must not double the
  // extension and has to move on to "trip (1).jpg". "taken" meets the file made above. A control
  // character or a name made of dots before the extension is refused.
  const QList<Case> cases{
      {QStringLiteral("trip"), QStringLiteral("trip.jpg")},
      {QStringLiteral("trip.jpg"), QStringLiteral("trip (1).jpg")},
      {QStringLiteral("taken"), QStringLiteral("taken (1).jpg")},
      {QStringLiteral("bad\x01name"), QString()},
      {QStringLiteral("..jpg"), QString()},
  };
  for (const Case& c : cases) {
    const auto [path, saved] = saveAs(folder, c.typed);
    EXPECT_EQ(saved, !c.savedAs.isNull()) << c.typed.toStdString();
    if (c.savedAs.isNull()) {
      EXPECT_TRUE(gallery->alertWindowController()) << "a refused name is told";
      // Removed so that the next refused name must raise an alert of its own instead of passing on
      // this one.
      delete gallery->alertWindowController();
      continue;
    }
    EXPECT_EQ(QFileInfo(path).fileName(), c.savedAs);
    // Loading the file shows that a readable picture was written, not just a name reserved.
    EXPECT_FALSE(QImage(path).isNull());
  }
  // The panel is offered the first 8 characters of the stored name without its extension:
  // "0123456789abcdef.png" becomes "01234567".
  EXPECT_EQ(proposals.value(0), QStringLiteral("01234567"));
  ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
  EXPECT_EQ(existing.readAll(), QByteArray("keep me"));
}

TEST_F(GalleryActionsTest, APostFileProposesItsBareNameAndAFailedFetchIsTold) {
  // The file name comes from a peer and contains both kinds of path separator. The proposal must
  // keep just the part after the last of them, without the extension, which is "name".
  auto peerFile = file(QStringLiteral("pf"), QStringLiteral("../../evil\\name.png"), Qt::gray);
  showFiles({peerFile});
  const QString folder = testsupport::freshDir(QStringLiteral("postsaves"));
  const auto [path, saved] = saveAs(folder, QStringLiteral("mine"));
  EXPECT_EQ(proposals.value(0), QStringLiteral("name"));
  EXPECT_TRUE(saved);
  // A post file keeps the extension of its own name, .png here, whereas message pictures in the
  // test above are saved as .jpg.
  EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("mine.png"));
  // The result must lie directly in the chosen folder, so the "../../" in the peer's name had no
  // effect on the path.
  EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());

  // Takes the file's content away so that the next fetch fails. The save must then finish with
  // `false`, leave no partial file and tell the user.
  stored.remove(QStringLiteral("pf"));
  const auto [failedPath, failedSaved] = saveAs(folder, QStringLiteral("again"));
  EXPECT_FALSE(failedSaved);
  EXPECT_FALSE(QFileInfo::exists(failedPath));
  EXPECT_TRUE(gallery->alertWindowController());
}

TEST_F(GalleryActionsTest, ForwardingAPostFileSendsItsPictureAndNamesWhatWasSkipped) {
  QList<QPair<QImage, choose::Entry>> photos;
  QList<QPair<QUrl, choose::Entry>> videos;
  gallery::services().sendPhoto = [&photos](const QImage& image, const choose::Entry& t) { photos.append({image, t}); };
  gallery::services().sendVideo = [&videos](const QUrl& url, const choose::Entry& t) { videos.append({url, t}); };
  QList<choose::Entry> chosen{contact(QStringLiteral("bob")), group(42, QStringLiteral("Hikers"))};
  // Answers at once with both targets, as if the user had picked them and confirmed.
  gallery::services().chooseTargets = [&chosen](QWidget*, auto done) { done(chosen); };
  // Starts with a marker entry, because an empty list is the success result. Waiting for it to
  // become empty would otherwise end before anything was sent.
  QStringList skipped{QStringLiteral("not yet")};
  const auto picture = file(QStringLiteral("fw"), QStringLiteral("fw.jpg"), Qt::yellow, QSize(64, 48));
  const auto clip = video(QStringLiteral("clip"), Qt::darkGray);
  showFiles({picture, clip});
  // This one connection serves all three forwards below, each of which replaces the list.
  QObject::connect(gallery, &BVGalleryViewController::forwardFinished, gallery,
                   [&skipped](const QStringList& names) { skipped = names; });

  gallery->forwardButtonClick();
  ASSERT_TRUE(testsupport::spinUntil([&] { return skipped.isEmpty(); }));
  // One picture for each target, in the order chosen: first the contact, then the group.
  ASSERT_EQ(photos.size(), 2);
  EXPECT_EQ(photos[0].first.size(), QSize(64, 48));
  EXPECT_TRUE(choose::contactOf(photos[0].second));
  EXPECT_TRUE(choose::groupOf(photos[1].second));

  // A video goes as the decrypted video file, never as its thumbnail.
  const QString clipPath = writeMedia(QStringLiteral("clip.mp4"), QByteArray("video bytes"));
  // Supplies a file for the video shown. The test compares its path with what is sent, which
  // proves that the video itself was fetched.
  gallery::services().postFileTempURL = [clipPath](const posts::PostFilePtr&, auto done) {
    done(QUrl::fromLocalFile(clipPath));
  };
  gallery->nextButtonClick();
  // The previous forward left the list empty, so the marker has to be put back before waiting
  // again.
  skipped = {QStringLiteral("not yet")};
  gallery->forwardButtonClick();
  ASSERT_TRUE(testsupport::spinUntil([&] { return skipped.isEmpty(); }));
  ASSERT_EQ(videos.size(), 2);
  EXPECT_EQ(videos[0].first.toLocalFile(), clipPath);
  // Still the two from the first forward, so the video's thumbnail was not sent as a photo
  // alongside it.
  EXPECT_EQ(photos.size(), 2);

  // Nothing to send: every target is named as skipped and the user is told.
  gallery::services().postFileTempURL = [](const posts::PostFilePtr&, auto done) { done(std::nullopt); };
  gallery->forwardButtonClick();
  // The list is empty after the last success, so this time the wait is for the two skipped names.
  ASSERT_TRUE(testsupport::spinUntil([&] { return skipped.size() == 2; }));
  // The contact appears by display name and the group by its name, in the order chosen, since this
  // list is meant for the user to read.
  EXPECT_EQ(skipped, (QStringList{QStringLiteral("BOB"), QStringLiteral("Hikers")}));
  EXPECT_TRUE(gallery->alertWindowController());
  EXPECT_EQ(videos.size(), 2);
}

TEST_F(GalleryActionsTest, AnExpiredPictureIsNotForwarded) {
  int chooserOpened = 0;
  // Counts openings and never calls the callback, which is enough because the chooser must not
  // open at all.
  gallery::services().chooseTargets = [&chooserOpened](QWidget*, auto) { ++chooserOpened; };
  gallery->setChatArray(
      {photoMessage({{QStringLiteral("image_path"), QStringLiteral("gone.jpg")}}, QStringLiteral("bob"), 40)});
  gallery->setSelectedIndex(0);
  gallery->show();
  // The forward has to wait until the gallery has found the picture expired, since before that it
  // could not know to refuse.
  ASSERT_TRUE(testsupport::spinUntil([this] { return gallery->isExpired(); }));
  EXPECT_TRUE(gallery->expiredNote()->isVisible());
  gallery->forwardButtonClick();
  // The refusal comes before the chooser, so the user does not pick targets in vain and gets an
  // alert instead.
  EXPECT_EQ(chooserOpened, 0);
  EXPECT_TRUE(gallery->alertWindowController());
}

TEST_F(GalleryActionsTest, AMessagePictureOpensUnderOurExtensionNotItsStoredName) {
  // The extension in a stored name could make the desktop treat the file as something other than a
  // picture, so neither it nor the base name may reach the opened copy.
  showStoredPicture(QStringLiteral("payload.desktop"));
  // The click that brought the window to the front is not taken as a command.
  ASSERT_TRUE(testsupport::spinUntil([this] { return !gallery->clicksDisabled(); }, 2000));
  gallery->openFileInMac();
  ASSERT_TRUE(testsupport::spinUntil([this] { return !opened.isEmpty(); }));
  EXPECT_EQ(QFileInfo(opened.first()).suffix(), QStringLiteral("jpg"));
  EXPECT_NE(QFileInfo(opened.first()).completeBaseName(), QStringLiteral("payload"));
  QFile copy(opened.first());
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  // The copy holds the original bytes: it gets a new name but is not encoded again, even though
  // the extension is now jpg.
  EXPECT_EQ(copy.readAll(), pngBytes(picture(QSize(120, 90), Qt::darkMagenta)));
}

// ---- Reactions ----

class GalleryReactionsTest : public GalleryActionsTest {
 protected:
  // Writes one reaction row as the gallery would find it in the database. `globalId` ties it to
  // the message and `owner` is the person who reacted, who need not be the sender of the message.
  void storeReaction(qint64 globalId, const QString& owner, int value) {
    inDB([&](database::Connection& db) {
      auto reaction = std::make_shared<FeedbackMessage>();
      // Incremented first, so each stored reaction has its own id and several in one test do not
      // collide.
      reaction->global_id = ++reactionIds;
      reaction->feedback_global_id = globalId;
      reaction->owner = owner;
      reaction->feedback_value = value;
      reaction->feedback_type = 1;
      reaction->chatroom_id = 7;
      reaction->sever_time = QDateTime::currentSecsSinceEpoch();
      ASSERT_TRUE(reaction->createWithDB(db));
    });
  }
  // A picture message with a reaction summary, shown.
  void showReacted(const QString& sender, const QString& summary) {
    writeMedia(QStringLiteral("reacted.png"), pngBytes(picture(QSize(60, 60), Qt::darkCyan)));
    // The last argument, 5150, is the global id that the tests also pass to storeReaction, and it
    // links the picture to its stored reactions.
    auto message = photoMessage({{QStringLiteral("image_path"), QStringLiteral("reacted.png")}}, sender, 0, 5150);
    // Set before the message is handed to the gallery, so the summary is there when the item is
    // first shown.
    message->setFeedback_record(summary);
    gallery->setChatArray({message});
    gallery->setSelectedIndex(0);
    gallery->show();
    ASSERT_TRUE(pictureShown());
  }
  // The flags follow the order of emojiInfoList, so position 1 belongs to the second reaction
  // shown.
  QList<bool> selfFlags() {
    QList<bool> flags;
    for (const auto& entry : gallery->emojiInfoList()) flags << entry.self;
    return flags;
  }
  qint64 reactionIds = 880000;
  // Two of reaction 1, one of reaction 10 and none of reaction 2. An entry with a count of zero is
  // not shown, so the gallery lists two reactions.
  const QString summary = QStringLiteral(R"({"feedback_type":1,"feedback_value":{"1":2,"10":1,"2":0}})");
};

TEST_F(GalleryReactionsTest, TheOwnFlagFollowsTheReactionsOwnerNotTheMessagesSender) {
  // The user sent the picture; only someone else reacted.
  storeReaction(5150, QStringLiteral("bob"), 1);
  showReacted(accountName, summary);
  // Lets pending lookups finish first. Checking at once could pass merely because a wrong flag had
  // not been set yet.
  testsupport::drain();
  ASSERT_EQ(gallery->emojiInfoList().size(), 2);
  EXPECT_EQ(gallery->emojiInfoList()[0].type, QStringLiteral("1"));
  EXPECT_EQ(gallery->emojiInfoList()[1].type, QStringLiteral("10"));
  EXPECT_EQ(selfFlags(), (QList<bool>{false, false}));
  // No reaction of the user's own means an empty optional, not some default index.
  EXPECT_FALSE(gallery->emojiActionSelectedIndex());
}

TEST_F(GalleryReactionsTest, TheUsersOwnStoredReactionIsMarkedOnAPeersPicture) {
  storeReaction(5150, accountName, 10);
  showReacted(QStringLiteral("bob"), summary);
  // The selected index holds the reaction's value, 10, and not its position in the list, which is
  // 1.
  ASSERT_TRUE(testsupport::spinUntil([this] { return gallery->emojiActionSelectedIndex() == 10; }));
  EXPECT_EQ(selfFlags(), (QList<bool>{false, true}));
}

TEST_F(GalleryReactionsTest, ChoosingTheOwnReactionAgainWithdrawsItThenSendsItAgain) {
  QList<QJsonObject> sent;
  // Records each payload and checks that it goes to room 7, the room of the message shown.
  gallery::services().sendReaction = [&sent](bool, std::optional<qint64> room, const QJsonObject& payload) {
    EXPECT_EQ(room, 7);
    sent << payload;
  };
  storeReaction(5150, accountName, 3);
  showReacted(QStringLiteral("bob"), summary);
  // The toggle depends on knowing the current reaction, so the stored one must be loaded before
  // the first click.
  ASSERT_TRUE(testsupport::spinUntil([this] { return gallery->emojiActionSelectedIndex() == 3; }));
  // The first call finds 3 already chosen and withdraws it, sent as value 4. The second finds
  // nothing chosen and sends 3 again.
  gallery->sendQuickReaction(3);
  gallery->sendQuickReaction(3);
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0].value(QStringLiteral("feedback_value")).toInt(), 4);
  EXPECT_EQ(sent[1].value(QStringLiteral("feedback_value")).toInt(), 3);
  EXPECT_EQ(sent[1].value(QStringLiteral("feedback_global_id")).toInteger(), 5150);
  // This field names the sender of the picture, bob, and not the user who reacts.
  EXPECT_EQ(sent[1].value(QStringLiteral("feedback_msg_owner")).toString(), QStringLiteral("bob"));
  // After withdrawing and sending again, the selection is back where it began.
  EXPECT_EQ(gallery->emojiActionSelectedIndex(), 3);
}

TEST_F(GalleryReactionsTest, AnIncomingReactionUpdatesOnlyTheMessageShownAndItsOwnerDecidesTheFlag) {
  showReacted(accountName, QString());
  EXPECT_TRUE(gallery->emojiInfoList().isEmpty());
  // Builds the notification as the gallery receives it: the room, the single new reaction with its
  // owner, and the message's complete counts after that reaction.
  const auto incoming = [](qint64 room, qint64 globalId, const QString& owner, int value, const QJsonObject& counts) {
    auto record = std::make_shared<FeedbackMessage>();
    record->feedback_global_id = globalId;
    record->owner = owner;
    record->feedback_value = value;
    return QVariantMap{{engine::hub::kFeedbackChatroomIdKey, room},
                       {engine::hub::kFeedbackMsgKey, QVariant::fromValue(FeedbackMessagePtr(record))},
                       {engine::hub::kFeedbackNewRecordKey,
                        QVariant::fromValue(QJsonObject{{QStringLiteral("feedback_type"), 1},
                                                        {QStringLiteral("feedback_value"), counts}})}};
  };
  const QJsonObject counts{{QStringLiteral("5"), 1}};
  // Another room with the same global id, and another message of this room: nothing changes.
  gallery->handleFeedbackIncoming(incoming(8, 5150, QStringLiteral("bob"), 5, counts));
  gallery->handleFeedbackIncoming(incoming(7, 5151, QStringLiteral("bob"), 5, counts));
  EXPECT_TRUE(gallery->emojiInfoList().isEmpty());
  // A peer's reaction on the user's own picture is not the user's.
  gallery->handleFeedbackIncoming(incoming(7, 5150, QStringLiteral("bob"), 5, counts));
  ASSERT_EQ(gallery->emojiInfoList().size(), 1);
  // The user sent this picture, but the reaction's owner is bob, so its flag stays false.
  EXPECT_EQ(selfFlags(), (QList<bool>{false}));
  // The user's own reaction, from another device.
  gallery->handleFeedbackIncoming(
      incoming(7, 5150, accountName, 6, {{QStringLiteral("5"), 1}, {QStringLiteral("6"), 1}}));
  // The new counts replace the list, giving reactions 5 and 6. Only 6 came from the user, so the
  // flag is set at the second position alone.
  EXPECT_EQ(selfFlags(), (QList<bool>{false, true}));
  EXPECT_EQ(gallery->emojiActionSelectedIndex(), 6);
  // The message's own record is updated as well, so the reaction is still there when the user
  // leaves the item and returns.
  EXPECT_TRUE(gallery->itemAt(0)->feedback_record.contains(QStringLiteral("\"6\":1")));
}

TEST_F(GalleryReactionsTest, AnItemWithoutReactionsShowsNoneAfterOneThatHad) {
  writeMedia(QStringLiteral("r1.png"), pngBytes(picture(QSize(60, 60), Qt::darkCyan)));
  writeMedia(QStringLiteral("r2.png"), pngBytes(picture(QSize(60, 60), Qt::darkRed)));
  auto first = photoMessage({{QStringLiteral("image_path"), QStringLiteral("r1.png")}}, QStringLiteral("bob"), 0, 1);
  first->setFeedback_record(summary);
  // The second message gets no summary, so any reaction shown with it must have been left over
  // from the first.
  auto second = photoMessage({{QStringLiteral("image_path"), QStringLiteral("r2.png")}}, QStringLiteral("bob"), 0, 2);
  gallery->setChatArray({first, second});
  gallery->setSelectedIndex(0);
  gallery->show();
  // Waits until the first item's reactions are really shown, otherwise an empty list after the
  // step would prove nothing.
  ASSERT_TRUE(testsupport::spinUntil([this] { return gallery->emojiInfoList().size() == 2; }));
  gallery->nextButtonClick();
  EXPECT_TRUE(gallery->emojiInfoList().isEmpty());
  testsupport::drain();
  // Checked again after pending work has run, in case a lookup started for the first item finishes
  // late and fills the list of the second.
  EXPECT_TRUE(gallery->emojiInfoList().isEmpty());
}

}  // namespace

namespace {

using gallerytest::GalleryWindowTest;

TEST_F(GalleryWindowTest, TheCoverMenuNamesTheCoverAndReportsThePictureOfTheFileShown) {
  const auto cover = file(QStringLiteral("c0"), QStringLiteral("c0.jpg"), Qt::gray);
  const auto other = video(QStringLiteral("c1"), Qt::gray);
  showFiles({cover, other});
  // With no cover known there is nothing to set or cancel, so the menu button stays hidden.
  EXPECT_FALSE(gallery->moreBtn()->isVisible());
  gallery->setCoverObject(cover);
  // The files are set again after the cover, and only then is the button expected to show.
  gallery->setPostFiles({cover, other});
  EXPECT_TRUE(gallery->moreBtn()->isVisible());
  // On the current cover the menu offers to cancel it; on another file, below, it offers to set
  // that one.
  EXPECT_EQ(gallery->coverMenuTitle(), QStringLiteral("Cancel the cover photo"));
  QList<QPair<std::optional<qint64>, QString>> reported;
  QObject::connect(gallery, &BVGalleryViewController::onSetNoteCover, gallery,
                   [&reported](std::optional<qint64> note, const QString& object) {
                     reported.append({note, object});
                   });
  // Called once on the cover itself and once on the video after it, so both kinds of file are
  // reported.
  gallery->setCover();
  gallery->nextButtonClick();
  EXPECT_EQ(gallery->coverMenuTitle(), QStringLiteral("Set as cover photo "));
  gallery->setCover();
  ASSERT_EQ(reported.size(), 2);
  // The report carries the fixture's note id, 77, and the picture's object name.
  EXPECT_EQ(reported[0], qMakePair(std::optional<qint64>(77), QStringLiteral("c0")));
  // A video's cover is its thumbnail.
  EXPECT_EQ(reported[1].second, QStringLiteral("c1-thumb"));
}

}  // namespace

#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Tag.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

namespace {

using gallerytest::GalleryWindowTest;

TEST_F(GalleryWindowTest, TheEditorsOkSendsIntoTheRoomShownAndNothingIntoABroadcastList) {
  QList<choose::Entry> sentTo;
  gallery::services().sendPhoto = [&sentTo](const QImage&, const choose::Entry& target) { sentTo << target; };
  writeMedia(QStringLiteral("e.png"), gallerytest::pngBytes(gallerytest::picture(QSize(80, 60), Qt::gray)));
  gallery->setChatArray({photoMessage({{QStringLiteral("image_path"), QStringLiteral("e.png")}})});
  // A room with one contact. The edited picture should go to that contact without asking the user
  // for a target.
  auto room = std::make_shared<ChatRoom>();
  room->setID(7);
  room->ownContact = std::make_shared<Contact>();
  room->ownContact->accountName = QStringLiteral("bob");
  gallery->setRoomInfo(chatlist::ChatListRow(room));
  gallery->setSelectedIndex(0);
  gallery->show();
  gallery->editPhotoButtonClick();
  // The editor opens some time after the click, and its view is used right below, so the window
  // must exist and be visible.
  ASSERT_TRUE(testsupport::spinUntil(
      [this] { return gallery->screenEditWindowController() && gallery->screenEditWindowController()->isVisible(); }));
  // The gallery has to be the editor's delegate, as the OK button reports the finished image
  // through it.
  EXPECT_EQ(gallery->screenEditVC()->delegate(), gallery.data());
  // Without any drawing, the editor returns the picture at its full size of 80 by 60 rather than
  // the size on screen.
  const QImage edited = gallery->screenEditVC()->renderImage();
  EXPECT_EQ(edited.size(), QSize(80, 60));
  // Calls the delegate method directly, as pressing OK would, so no click in the editor is needed.
  gallery->onScreenCaptureOkButtonWithImage(edited);
  ASSERT_EQ(sentTo.size(), 1);
  EXPECT_EQ(choose::contactOf(sentTo[0])->accountName, QStringLiteral("bob"));

  // A Tag row stands for a broadcast list. The same OK must then send nothing, so the count stays
  // at 1.
  gallery->setRoomInfo(chatlist::ChatListRow(std::make_shared<Tag>()));
  gallery->onScreenCaptureOkButtonWithImage(edited);
  EXPECT_EQ(sentTo.size(), 1);
}

TEST_F(GalleryWindowTest, AVideoIsNotEditedAndOwnersMayHideTheEditButton) {
  // The video comes first, so the button must start hidden and appear on moving to the picture.
  showFiles({video(QStringLiteral("ev"), Qt::gray), file(QStringLiteral("ep"), QStringLiteral("ep.jpg"), Qt::gray)});
  EXPECT_FALSE(gallery->editPhotoBtn()->isVisible());
  gallery->nextButtonClick();
  EXPECT_TRUE(gallery->editPhotoBtn()->isVisible());
  // The owner's wish wins even on a picture that could be edited.
  gallery->hideEditPhotoBtnButton(true);
  EXPECT_FALSE(gallery->editPhotoBtn()->isVisible());
}

}  // namespace

#include "OpenAlerts.h"

namespace {

using gallerytest::GalleryWindowTest;

TEST_F(GalleryWindowTest, AFailedPictureDownloadTellsWhyAndOffersNoSave) {
  struct Case {
    qint64 code;
    QString key;
  };
  // Pairs each failure code with the text the user should see: the three negative codes share one
  // message, and code 3 has its own.
  for (const Case& c : QList<Case>{{-1009, QStringLiteral("msg_timeout")},
                                   {-999, QStringLiteral("msg_timeout")},
                                   {-599, QStringLiteral("msg_timeout")},
                                   {3, QStringLiteral("msg_file_expired_subtitle")}}) {
    // Fails at once with an empty path and the code. The code is copied into the lambda, since the
    // stored function outlives this pass of the loop.
    gallery::services().downloadPhoto = [code = c.code](const gallery::RowPtr&, auto done) {
      done(QString(), code, QString());
    };
    // No file of this name is written, so the gallery has to ask for a download.
    gallery->setChatArray({photoMessage({{QStringLiteral("image_path"), QStringLiteral("elsewhere.jpg")}})});
    gallery->setSelectedIndex(0);
    gallery->show();
    // Showing the item may already have raised an alert. Removing it makes sure that the one
    // checked below comes from the download button.
    delete gallery->alertWindowController();
    gallery->downloadButtonClick();
    ASSERT_TRUE(testsupport::spinUntil([this] { return gallery->alertWindowController() != nullptr; })) << c.code;
    EXPECT_TRUE(testsupport::confirmText(gallery).contains(foundation::localized(c.key))) << c.code;
    // No name was proposed, so the save panel did not open for a picture that could not be
    // fetched.
    EXPECT_TRUE(proposals.isEmpty());
    delete gallery->alertWindowController();
  }
  // A message past its days is told as expired without a download.
  int downloads = 0;
  // Counts requests, to show that an expired message does not lead to one.
  gallery::services().downloadPhoto = [&downloads](const gallery::RowPtr&, auto done) {
    ++downloads;
    done(QString(), 0, QString());
  };
  // The last argument makes the message old enough to count as expired, whereas the messages in
  // the loop above leave it at its default.
  gallery->setChatArray(
      {photoMessage({{QStringLiteral("image_path"), QStringLiteral("old.jpg")}}, QStringLiteral("bob"), 31)});
  gallery->setSelectedIndex(0);
  // Clears any earlier alert again, so the wait below ends on the new one.
  delete gallery->alertWindowController();
  gallery->downloadButtonClick();
  ASSERT_TRUE(testsupport::spinUntil([this] { return gallery->alertWindowController() != nullptr; }));
  EXPECT_TRUE(
      testsupport::confirmText(gallery).contains(foundation::localized(QStringLiteral("msg_file_expired_title"))));
  // Expiry is decided from the message itself, so the user is told without a request that could
  // not succeed.
  EXPECT_EQ(downloads, 0);
}

}  // namespace
