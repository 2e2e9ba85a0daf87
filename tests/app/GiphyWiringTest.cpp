// The GIF look-up as the application registers it, in a real one-to-one chat view against the
// emulator's GIF API over HTTPS: a peer's GIF message without address shows at the placeholder
// size until the look-up brings the GIF, then at the GIF's size with the GIF itself loaded from the
// GIF host's media address; an id that is not plain asks nothing of the GIF host.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "ChatWindowTestSupport.h"
#include "MessageRows.h"
#include "RecordTestSupport.h"
#include "ServiceEmulator.h"
#include "TestSupport.h"
#include "app/GiphyWiring.h"
#include "app/MessageItemsWiring.h"
#include "core/database/records/Chat.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/cells/RowPictures.h"
#include "ui/chat/ChatRowItems.h"
#include "ui/im/IMViewController.h"

namespace {

const QString kPeer = QStringLiteral("carol");
constexpr int kGifKind = 7;

QString payload(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

class GiphyWiringTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    if (HasFatalFailure()) return;
    emulator = std::make_unique<testsupport::ServiceEmulator>();
    ASSERT_TRUE(emulator->isRunning());
    app::installMessageItems();
    app::installGiphyLookUp();
    inDB([&](database::Connection& db) { room = chatwindowtest::peerRoomIn(db, kPeer); });
    ASSERT_TRUE(room);
  }
  void TearDown() override {
    view.reset();
    testsupport::drain();
    imrowitems::setServices({});
    emulator.reset();
    recordtest::SignedInTest::TearDown();
  }

  ChatPtr peerGif(qint64 globalId, const QString& key, double time) {
    return messagerows::chat(static_cast<int>(room->chatRoomId().value_or(-1)))
        .kind(kGifKind)
        .sender(kPeer)
        .time(time)
        .serverTime(time)
        .globalId(globalId)
        .text(payload({{"gif_key", key}}))
        .store();
  }
  IMViewController& openView() {
    view = std::make_unique<IMViewController>();
    view->roomInfo = room;
    view->resize(700, 600);
    view->loadViewIfNeeded();
    EXPECT_TRUE(testsupport::spinUntil([&] { return !view->pageReadPending() && !view->messages.isEmpty(); }));
    return *view;
  }
  IMMessageUIModelPtr rowOf(const ChatPtr& chat) const {
    for (const IMMessageUIModelPtr& row : view->messages)
      if (row->tag && row->tag->chatId() == chat->chatId()) return row;
    return nullptr;
  }

  std::unique_ptr<testsupport::ServiceEmulator> emulator;
  ChatRoomPtr room;
  std::unique_ptr<IMViewController> view;
};

TEST_F(GiphyWiringTest, APeersGifMessageGetsItsGifThroughTheLookUp) {
  // The GIF host's answer waits, so the row is seen at its placeholder first.
  emulator->respond({{"path", "/v1/gifs/EmuLolCat01"}, {"hold", "gif"}});
  const ChatPtr gif = peerGif(7001, QStringLiteral("EmuLolCat01"), 1700000000);
  const ChatPtr unsafe = peerGif(7002, QStringLiteral("EmuLolCat01/../search?q=lol"), 1700000060);

  IMViewController& vc = openView();
  const IMMessageUIModelPtr row = rowOf(gif);
  const IMMessageUIModelPtr refused = rowOf(unsafe);
  ASSERT_TRUE(row);
  ASSERT_TRUE(refused);
  ASSERT_TRUE(testsupport::spinUntil([&] { return emulator->control("held", {{"name", "gif"}}).toInt() == 1; }));
  EXPECT_TRUE(row->gifUrl.isEmpty());
  EXPECT_EQ(row->getGIFDisplaySize(), QSizeF(100, 100));

  emulator->control("release", {{"name", "gif"}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !row->gifUrl.isEmpty(); }));
  // The fixed-height rendition, on the GIF host's own media address.
  EXPECT_EQ(row->gifSize, QSizeF(266, 200));
  EXPECT_NE(row->getGIFDisplaySize(), QSizeF(100, 100));
  EXPECT_EQ(row->gifUrl.host(), emulator->hosts().value(0));
  EXPECT_EQ(row->gifUrl.port(), emulator->port());
  EXPECT_EQ(row->gifUrl.path(), "/media/EmuLolCat01/fixed_height.gif");
  // The stored record names its address now, so the next load needs no look-up.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    const ChatPtr again = Chat::read(gif->chatId().value_or(-1));
    return again && again->text().contains(QStringLiteral("gif_url"));
  }));

  // Shown, the cell loads the GIF itself from that address and decodes it.
  vc.show();
  ASSERT_TRUE(testsupport::spinUntil([&] {
    return cells::AnimatedPictureCache::shared().objectForKey(row->gifUrl.toString(QUrl::FullyEncoded)) != nullptr;
  }));
  EXPECT_FALSE(emulator->requests(QStringLiteral("/media/EmuLolCat01/fixed_height.gif")).isEmpty());

  // The id that is not plain stays at the placeholder and asked the GIF host nothing.
  EXPECT_TRUE(refused->gifUrl.isEmpty());
  EXPECT_EQ(refused->getGIFDisplaySize(), QSizeF(100, 100));
  for (const QJsonValue& request : emulator->requests(QStringLiteral("/v1/gifs")))
    EXPECT_EQ(request.toObject().value("rawPath").toString(), "/v1/gifs/EmuLolCat01");
}

}  // namespace
