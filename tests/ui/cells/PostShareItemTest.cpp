// The post share bubble: reading the post from the payload (with checked ids), the card's size
// for each content, its top line, text colours, the picture from the image cache or the posts
// seam (one request, ids checked, late and failed answers), and whole rows in both directions.
#include <QBuffer>
#include <QLinearGradient>
#include <thread>

#include "CardItemFixture.h"
#include "Placeholders.h"
#include "core/foundation/BundleEx.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/cells/IMMessageContactItemParts.h"
#include "ui/cells/IMMessagePostShareItem.h"

using namespace celltest;

namespace {

// Checks the post share bubble from payload to finished row. Payloads come from post() and file(),
// and item() wraps one in a bubble with a creator. The fixture replaces the posts service with a
// recorder: building a card's view may add a Request, and nothing is answered until a test calls
// its completion. That lets a test choose the moment, the thread and the outcome of an answer. The
// service and the image cache are shared by all items, so both are reset after each test.
struct Request {
  QString objectID, creatorID, zipPassword;
  std::function<void(const std::optional<QByteArray>&)> completion;
};

// Holds the recorder and the payload builders that the tests share.
class PostShareItemTest : public CellTest {
 protected:
  void SetUp() override {
    CellTest::SetUp();
    PostShareItemServices s;
    // The lambda captures the fixture, so the service must not outlive it; TearDown() takes it out
    // again.
    s.getPostFileImageData = [this](const QString& objectID, const QString& creatorID, const QString& zipPassword,
                                    std::function<void(const std::optional<QByteArray>&)> completion) {
      // The completion is stored and not called, which leaves the item's request in flight until
      // the test answers it.
      requests.push_back({objectID, creatorID, zipPassword, std::move(completion)});
    };
    IMMessagePostShareItem::setServices(s);
  }
  void TearDown() override {
    IMMessagePostShareItem::setServices({});
    // Pictures are cached by file name. One left behind could satisfy a later test's item and keep
    // it from making the request that test counts.
    DNMRMediaFileManager::instance().clearCache();
    CellTest::TearDown();
  }

  // The default ids are acceptable ones, so a caller that only wants a picture or a document need
  // not think about them. They are QJsonValue so that a case can pass a wrong type or no value.
  static QJsonObject file(const QString& name, qint64 size, const QJsonValue& objectId = QStringLiteral("obj_1-A"),
                          const QJsonValue& creatorId = 42) {
    return QJsonObject{{QStringLiteral("file_name"), name},
                       {QStringLiteral("size"), size},
                       {QStringLiteral("object_id"), objectId},
                       {QStringLiteral("creator_id"), creatorId},
                       {QStringLiteral("zip_password"), QStringLiteral("pw")}};
  }
  // A null msg leaves the key out altogether, which is how the tests ask for a post without text.
  // An empty but non-null string would still be inserted.
  static QJsonObject post(const QString& msg, std::optional<QJsonObject> img = {}, std::optional<QJsonObject> f = {}) {
    QJsonObject o{{QStringLiteral("note_id"), 77},
                  {QStringLiteral("creator_name"), QStringLiteral("ann")},
                  {QStringLiteral("file_count"), 1},
                  {QStringLiteral("like_count"), 3}};
    if (!msg.isNull()) o.insert(QStringLiteral("msg"), msg);
    if (img) o.insert(QStringLiteral("img"), *img);
    if (f) o.insert(QStringLiteral("file"), *f);
    return o;
  }
  // Sole ownership lets a test destroy the item while its request is pending; the row tests hand
  // the item on to a shared_ptr. An empty creatorName gives a creator known by account name alone.
  std::unique_ptr<IMMessagePostShareItem> item(const QJsonObject& payload,
                                               const QString& creatorName = QStringLiteral("Ann"), bool added = false) {
    auto i = std::make_unique<IMMessagePostShareItem>(payload);
    i->contact = contact(5, QStringLiteral("ann"), creatorName);
    i->isAddPost = added;
    i->appliesMediaViewMaskAsOutgoing = false;
    return i;
  }
  static QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }
  // A landscape: sky, sun and hills.
  static QImage scenery(QSize size = QSize(480, 300)) {
    QImage image(size, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x5B, 0x9B, 0xE6));
    sky.setColorAt(1, QColor(0xF6, 0xC3, 0x8E));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xE0, 0x66));
    // At the default 480 x 300 the sun's centre is at (336, 105).
    p.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.35), 40, 40);
    p.setBrush(QColor(0x3E, 0x8E, 0x4F));
    // The hills are ellipses that run past the bottom edge, so just their tops show. At 480 x 300
    // this one spans 180 to 480 vertically, of which the image keeps 180 to 300.
    p.drawEllipse(QRectF(-100, size.height() * 0.6, size.width() * 0.8, size.height()));
    p.setBrush(QColor(0x2E, 0x6B, 0x3B));
    p.drawEllipse(QRectF(size.width() * 0.35, size.height() * 0.7, size.width(), size.height()));
    return image;
  }

  // In the order asked, so the index of a request matches the order in which the items' views were
  // built.
  std::vector<Request> requests;
};

TEST_F(PostShareItemTest, ReadsThePostAndItsFilesFromThePayload) {
  QJsonObject payload = post(QStringLiteral("Hello"));
  payload.insert(QStringLiteral("creator_display_name"), QStringLiteral("Ann L."));
  payload.insert(QStringLiteral("public_img"), file(QStringLiteral("pub.png"), 10));
  payload.insert(QStringLiteral("public_file"), file(QStringLiteral("pub.pdf"), 20));
  // The payload now has both "file" and "public_file" but no "img", so one field shows which key
  // is preferred and the other shows the fallback.
  payload.insert(QStringLiteral("file"), file(QStringLiteral("own.pdf"), 30));
  const auto info = PostMessageInfoFields::fromJson(payload);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->noteID, 77);
  EXPECT_EQ(info->creatorName, QStringLiteral("ann"));
  EXPECT_EQ(info->creatorDisplayName, QStringLiteral("Ann L."));
  EXPECT_EQ(info->msg, QStringLiteral("Hello"));
  EXPECT_EQ(info->fileCount, 1);
  EXPECT_EQ(info->likeCount, 3);
  ASSERT_TRUE(info->file && info->img);
  EXPECT_EQ(info->file->fileName, QStringLiteral("own.pdf")) << "\"file\" wins over \"public_file\"";
  EXPECT_EQ(info->img->fileName, QStringLiteral("pub.png")) << "\"public_img\" stands in for a missing \"img\"";
  EXPECT_EQ(info->img->size, 10);
  // The payload holds the number 42; the parsed id is text.
  EXPECT_EQ(info->img->creatorID, QStringLiteral("42"));
  EXPECT_EQ(info->img->objectID, QStringLiteral("obj_1-A"));
  EXPECT_EQ(info->img->zipPassword, QStringLiteral("pw"));

  EXPECT_FALSE(PostMessageInfoFields::fromJson({})) << "no payload, no post";
  // Wrong types cost only their own fields: the result still exists, with the number given for
  // "msg" and the string given for "img" both ignored.
  const auto sparse = PostMessageInfoFields::fromJson(
      QJsonObject{{QStringLiteral("msg"), 5}, {QStringLiteral("img"), QStringLiteral("x.png")}});
  ASSERT_TRUE(sparse);
  EXPECT_TRUE(sparse->msg.isNull()) << "a mistyped key is absent";
  EXPECT_FALSE(sparse->img) << "a file that is not an object is absent";
  EXPECT_FALSE(sparse->noteID);
}

TEST_F(PostShareItemTest, OnlyIdsSafeInAStoragePathAreFetched) {
  struct Case {
    QJsonValue objectId;
    QJsonValue creatorId;
    bool fetched;
  };
  // An object id may hold letters, digits, underscore and hyphen, as in "obj_1-A"; a creator id
  // may be a whole number or a string of digits, leading zeros included. The "abc\n" case matters
  // because a regular expression closed with a bare $ also matches before a final newline.
  const QList<Case> cases = {
      {QStringLiteral("obj_1-A"), 42, true},
      {QStringLiteral("abc"), QStringLiteral("0042"), true},
      {QStringLiteral("../secret"), 42, false},
      {QStringLiteral("a/b"), 42, false},
      {QStringLiteral("a b"), 42, false},
      {QStringLiteral("abc\n"), 42, false},
      {QStringLiteral("abc?x=1"), 42, false},
      {QStringLiteral(""), 42, false},
      {QStringLiteral("obj"), QStringLiteral("12a"), false},
      {QStringLiteral("obj"), -3, false},
      {QStringLiteral("obj"), 4.5, false},
      {QStringLiteral("obj"), QStringLiteral("1/../2"), false},
      {QJsonValue(), 42, false},
      {QStringLiteral("obj"), QJsonValue(), false},
  };
  for (const Case& c : cases) {
    // The creator id is traced both as a number and as text, because each conversion yields
    // nothing useful for the other type. 42 prints as "42", while "12a" prints as "012a".
    SCOPED_TRACE(c.objectId.toString().toStdString() + " / " + QString::number(c.creatorId.toDouble()).toStdString() +
                 c.creatorId.toString().toStdString());
    // Each case must count its own requests only.
    requests.clear();
    auto i = item(post(QStringLiteral("x"), file(QStringLiteral("p.png"), 1, c.objectId, c.creatorId)));
    // A refused id costs the card its picture, not its view: the card is built in every case.
    ASSERT_NE(i->mediaView(), nullptr);
    ASSERT_EQ(requests.size(), c.fetched ? 1u : 0u);
    if (c.fetched) {
      EXPECT_EQ(requests[0].objectID, c.objectId.toString());
      EXPECT_EQ(requests[0].zipPassword, QStringLiteral("pw"));
    }
  }
}

TEST_F(PostShareItemTest, CardSizeForEachContent) {
  const QString twoLines = QStringLiteral("A post whose text runs over two lines");
  // Measures as the card is expected to: 208 is the 240 wide card less 16 on each side, and 54 is
  // three lines of 18. The expected heights thus follow the font of the machine and are not fixed
  // numbers.
  auto measuredHeight = [](const QString& text) {
    cardparts::WrapOptions options;
    options.maxLineHeight = 18;
    options.maxHeight = 54;
    return std::ceil(
        cardparts::measureWrapped(text, DefaultStyle::bodyFont14(QFont::Normal, false), 208, options).height());
  };
  const double h2 = measuredHeight(twoLines);
  // A line is at most 18 high, so a height above 30 and up to 36 can only be two lines. If the
  // font wrapped the text otherwise, the cases below would not test what they say.
  ASSERT_GT(h2, 30);
  ASSERT_LE(h2, 36);
  struct Case {
    const char* what;
    QJsonObject payload;
    QSizeF size;
  };
  const QJsonObject pic = file(QStringLiteral("p.png"), 100);
  const QJsonObject doc = file(QStringLiteral("report.pdf"), 1536);
  // With text, the card is the text height plus 46, and a file adds 48 more. For a text 36 high
  // that gives 82 with a picture and 130 with a file. A picture without text has a height of its
  // own, 108.
  const QList<Case> cases = {
      {"picture, no text", post(QString(), pic), QSizeF(240, 108)},
      {"file, no text", post(QString(), std::nullopt, doc), QSizeF(240, 94)},
      {"nothing at all", post(QString()), QSizeF(0, 78)},
      {"file and two lines", post(twoLines, std::nullopt, doc), QSizeF(240, h2 + 94)},
      {"picture and two lines", post(twoLines, pic), QSizeF(240, h2 + 46)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto i = item(c.payload);
    const QSizeF size = i->mediaViewDisplaySize();
    // A width of 0 in the table means that the width depends on the measured top line and is not
    // compared.
    if (c.size.width() > 0) {
      EXPECT_EQ(size.width(), c.size.width());
    }
    EXPECT_DOUBLE_EQ(size.height(), c.size.height());
  }
  // A short text-only post is narrower than 240: its top line (plus icon and avatar) decides.
  auto shortPost = item(post(QStringLiteral("Hi")));
  const QRectF t = shortPost->getPostMsgRect();
  const double top = shortPost->getForwardStringNeedWidth();
  EXPECT_GT(top, t.width());
  // Whichever line needs more room wins. The text has 16 on both sides, hence 32; the top line
  // starts at 56, after icon and avatar, and keeps 16 on the right, hence 72.
  EXPECT_DOUBLE_EQ(shortPost->mediaViewDisplaySize().width(), std::max(t.width() + 32, top + 72));
  EXPECT_LT(shortPost->mediaViewDisplaySize().width(), 240);
  EXPECT_DOUBLE_EQ(shortPost->mediaViewDisplaySize().height(), std::ceil(t.height()) + 46);
  // A very long text is held to three lines.
  auto longPost = item(post(QString(QStringLiteral("word ")).repeated(80)));
  EXPECT_LE(longPost->getPostMsgRect().height(), 54);
  EXPECT_DOUBLE_EQ(longPost->mediaViewDisplaySize().height(), 54 + 46);
  EXPECT_LE(longPost->mediaViewDisplaySize().width(), 208 + 32);
  EXPECT_TRUE(item(post(QString()))->getPostMsgRect().isNull());
}

// A post whose author has no name yet (a stranger whose profile has not come) names the author
// by the account name in every language, never a sentence with an empty hole ("'s post").
TEST_F(PostShareItemTest, AnAuthorWithoutANameIsNamedByTheAccount) {
  for (const QString& code : {QStringLiteral("en"), QStringLiteral("zh-Hant"), QStringLiteral("zh-Hans"),
                              QStringLiteral("vi"), QStringLiteral("th"), QStringLiteral("ja"), QStringLiteral("my")}) {
    SCOPED_TRACE(code.toStdString());
    // The language is global to the process and must be put back after the loop. The loop uses
    // EXPECT checks only, so a failing language does not return early and leave its setting to
    // later tests.
    BundleEx::setLanguage(code);
    const QString top = item(post(QStringLiteral("Hello")), QString())->topText();
    EXPECT_EQ(testsupport::placeholderLeftover(top), QString());
    // The expected text uses the same translated format, so this checks the name filled in and not
    // the wording of a translation.
    EXPECT_EQ(top,
              platform::stringWithFormat(foundation::localized(QStringLiteral("%@'s post")), QStringLiteral("ann")));
    if (code == QLatin1String("en") || code == QLatin1String("ja") || code == QLatin1String("my")) {
      cardtest::RowStrip strip;
      auto shown = std::shared_ptr<IMMessagePostShareItem>(item(post(QStringLiteral("Hello")), QString()).release());
      cardtest::addRow(strip, host, delegate, shown, 701, false, 1);
      EXPECT_FALSE(strip.save(QStringLiteral("post-share-nameless-") + code).isEmpty());
    }
  }
  BundleEx::setLanguage(QStringLiteral("en"));
}

TEST_F(PostShareItemTest, TopLineOfASharedAndOfAnAddedPost) {
  auto shared = item(post(QStringLiteral("Hello")), QStringLiteral("Ann"));
  EXPECT_EQ(shared->topText(), platform::stringWithFormat(tr("%@'s post"), QStringLiteral("Ann")));
  ASSERT_NE(shared->mediaView(), nullptr);
  EXPECT_FALSE(shared->arrowImageView.hidden);
  // The top line is laid out from the left with gaps of 4: the icon covers 8 to 24, the avatar 28
  // to 52, and the label starts at 56.
  EXPECT_EQ(shared->arrowImageView.frame, QRectF(8, 8, 16, 16));
  EXPECT_EQ(shared->avatarImageView.frame, QRectF(28, 4, 24, 24));
  EXPECT_EQ(shared->forwardFromLabel.frame.left(), 56);
  EXPECT_EQ(shared->forwardFromLabel.frame.top(), 8);
  EXPECT_EQ(shared->bottomLabel.frame.topLeft(), QPointF(16, 36));
  EXPECT_FALSE(shared->nameAvatarContentView.hidden);
  EXPECT_EQ(shared->nameAvatarContentView.text, QStringLiteral("A"));
  EXPECT_EQ(shared->nameAvatarContentView.color, StyleUtil::getAvatarBGColorByAccountName(QStringLiteral("ann")));

  auto nameless = item(post(QStringLiteral("Hello")), QString());
  nameless->mediaView();
  // The initials do not fall back to the account name as the top line does: "ann" would have given
  // "A".
  EXPECT_EQ(nameless->nameAvatarContentView.text, QStringLiteral("U"));

  auto added = item(post(QStringLiteral("Hello")), QStringLiteral("Ann"), true);
  EXPECT_EQ(added->topText(), tr("Added a new post"));
  added->mediaView();
  EXPECT_TRUE(added->arrowImageView.hidden);
  EXPECT_TRUE(added->avatarImageView.hidden);
  // With icon and avatar gone the label moves left to 16, in line with the post's text.
  EXPECT_EQ(added->forwardFromLabel.frame.left(), 16);

  // A right-to-left name inside an English sentence keeps the sentence left-to-right.
  EXPECT_EQ(item(post(QStringLiteral("x")), QStringLiteral("דנה"))->topTextDirection(), Qt::LeftToRight);

  const QString longName = QStringLiteral("Maximilian Alexander von Hohenberg-Strelitz");
  auto longTop = item(post(QStringLiteral("x")), longName);
  EXPECT_EQ(longTop->getForwardStringNeedWidth(), 160) << "the top line is held to 160 points";
  // 160 for the capped top line plus 72 for icon, avatar and margins. The one letter text needs
  // far less and has no say.
  EXPECT_EQ(longTop->mediaViewDisplaySize().width(), 232);
}

TEST_F(PostShareItemTest, TextColoursOnAPictureAndWithout) {
  const QColor white = StyleUtil::colorWithHex(QStringLiteral("ffffff"));
  const QColor ink = StyleUtil::colorWithHex(QStringLiteral("03071A"));
  auto onPicture =
      item(post(QStringLiteral("Look"), file(QStringLiteral("p.png"), 1), file(QStringLiteral("notes.txt"), 1024)));
  // Set before the view exists, so the colour has to be remembered and applied when the view is
  // built. The plain post below covers the other order, a colour set on labels already built.
  onPicture->setTextColor(QColor(0x11, 0x22, 0x33));
  ASSERT_NE(onPicture->mediaView(), nullptr);
  EXPECT_EQ(onPicture->forwardFromLabel.textColor, white);
  EXPECT_EQ(onPicture->bottomLabel.textColor, white);
  EXPECT_EQ(*onPicture->getBottomLabelAttrString().color, white);
  EXPECT_EQ(onPicture->arrowImageView.image, cells::cellImageNamed(QStringLiteral("icon_sign_forward"), white));
  EXPECT_EQ(onPicture->fileNameLabel.textColor, QColor(0x11, 0x22, 0x33)) << "file texts are never white";
  EXPECT_EQ(onPicture->fileSizeLabel.textColor, QColor(0x11, 0x22, 0x33));
  // The picture's request has not been answered yet. The image view and the veil are shown because
  // the post has a picture, not because it has arrived.
  EXPECT_FALSE(onPicture->imageView.hidden);
  EXPECT_FALSE(onPicture->blackMaskView.hidden);

  auto plain = item(post(QStringLiteral("Look")));
  plain->mediaView();
  EXPECT_EQ(plain->forwardFromLabel.textColor, ink) << "no text colour given: the default";
  EXPECT_TRUE(plain->imageView.hidden);
  EXPECT_TRUE(plain->blackMaskView.hidden);
  plain->setTextColor(Qt::white);
  EXPECT_EQ(plain->bottomLabel.textColor, QColor(Qt::white));

  auto fileOnly = item(post(QString(), std::nullopt, file(QStringLiteral("notes.txt"), 1536)));
  fileOnly->mediaView();
  EXPECT_FALSE(fileOnly->blackMaskView.hidden) << "the veil darkens the bubble behind a file";
  EXPECT_TRUE(fileOnly->imageView.image.isNull());
  EXPECT_EQ(fileOnly->fileImgView.frame, QRectF(16, 44, 32, 32));
  // 1536 / 1024 = 1.5, shown with two decimals.
  EXPECT_EQ(fileOnly->fileSizeLabel.text, QStringLiteral("1.50 KB"));
  EXPECT_EQ(fileOnly->fileImgView.image, StyleUtil::getFileIcon2FromFileName(QStringLiteral("notes.txt")));
  EXPECT_FALSE(fileOnly->fileBGView.hidden);
  EXPECT_EQ(fileOnly->fileBGView.frame.left(), 12);
  // The background keeps 12 free on both sides, so it ends at 228 on the 240 wide card.
  EXPECT_EQ(fileOnly->fileBGView.frame.right(), 240 - 12);
  auto exact = item(post(QString(), std::nullopt, file(QStringLiteral("a.bin"), 1024)));
  exact->mediaView();
  // Kilobytes start above 1024, not at it: exactly 1024 is still written in bytes.
  EXPECT_EQ(exact->fileSizeLabel.text, QStringLiteral("1024 bytes"));
}

TEST_F(PostShareItemTest, NoCardWithoutPostOrCreator) {
  // The braces matter: with round brackets this line would declare a function that returns an
  // item.
  IMMessagePostShareItem noPost{QJsonObject()};
  noPost.contact = contact(5, QStringLiteral("ann"), QStringLiteral("Ann"));
  EXPECT_EQ(noPost.mediaView(), nullptr);
  IMMessagePostShareItem noCreator(post(QStringLiteral("x")));
  // No contact was set here; the creator_name in the payload is not enough to build a card.
  EXPECT_EQ(noCreator.mediaView(), nullptr);
  auto both = item(post(QStringLiteral("x")));
  EXPECT_NE(both->mediaView(), nullptr);
  // The view is kept, so repeated calls return the same pointer. After clearCachedMediaViews() a
  // new one is built and kept in the same way.
  EXPECT_EQ(both->mediaView(), both->mediaView());
  both->clearCachedMediaViews();
  EXPECT_EQ(both->mediaView(), both->mediaView());
}

TEST_F(PostShareItemTest, PictureFromTheImageCacheAsksNothing) {
  // The key is the file name from the payload; the two must match for the item to find the
  // picture.
  DNMRMediaFileManager::instance().storeImage(scenery(), QStringLiteral("cached.png"));
  auto i = item(post(QString(), file(QStringLiteral("cached.png"), 1)));
  int repaints = 0;
  QObject::connect(i.get(), &IMMessageItem::needsDisplay, [&] { ++repaints; });
  ASSERT_NE(i->mediaView(), nullptr);
  EXPECT_TRUE(requests.empty());
  ASSERT_FALSE(i->imageView.image.isNull());
  // Covers the card: 480 x 300 into 240 x 108 by the card's width.
  EXPECT_EQ(i->imageView.image.size(), QSize(240, 150));
}

TEST_F(PostShareItemTest, PictureFromThePostsSeamArrivesOnTheGuiThreadOnce) {
  auto i = item(post(QStringLiteral("Sunset"), file(QStringLiteral("sunset.png"), 1)));
  int repaints = 0;
  QObject::connect(i.get(), &IMMessageItem::needsDisplay, [&] { ++repaints; });
  ASSERT_NE(i->mediaView(), nullptr);
  // Neither a second call for the view nor one for the size may ask again while the first request
  // is unanswered.
  i->mediaView();
  i->mediaViewDisplaySize();
  ASSERT_EQ(requests.size(), 1u) << "one request per item";
  EXPECT_EQ(requests[0].objectID, QStringLiteral("obj_1-A"));
  EXPECT_EQ(requests[0].creatorID, QStringLiteral("42"));
  EXPECT_EQ(requests[0].zipPassword, QStringLiteral("pw"));
  EXPECT_TRUE(i->imageRequestInFlight());
  const QByteArray bytes = png(scenery(QSize(300, 480)));
  // The answer comes from another thread, as a real service might give it. Joining before the
  // checks keeps bytes and requests valid for the worker and avoids a race on them.
  std::thread worker([&] { requests[0].completion(bytes); });
  worker.join();
  // No events have been processed since the answer, so the picture must still be missing;
  // spinUntil() then lets it be delivered.
  EXPECT_TRUE(i->imageView.image.isNull()) << "applied on the GUI thread, not in the completion";
  ASSERT_TRUE(testsupport::spinUntil([&] { return !i->imageView.image.isNull(); }));
  EXPECT_FALSE(i->imageRequestInFlight());
  // 300 x 480 is scaled by 240 / 300 = 0.8.
  EXPECT_EQ(i->imageView.image.size(), QSize(240, 384));
  EXPECT_EQ(repaints, 1);
  EXPECT_TRUE(DNMRMediaFileManager::instance().imageFromCacheForKey(QStringLiteral("sunset.png")).isNull())
      << "nothing is stored in the image cache here";
}

TEST_F(PostShareItemTest, FailedOrLateAnswersLeaveTheVeil) {
  auto failed = item(post(QString(), file(QStringLiteral("a.png"), 1)));
  auto garbage = item(post(QString(), file(QStringLiteral("b.png"), 1)));
  auto gone = item(post(QString(), file(QStringLiteral("c.png"), 1)));
  // Building the views in this order fixes which request belongs to which item: 0 failed, 1
  // garbage, 2 gone.
  for (auto* i : {failed.get(), garbage.get(), gone.get()}) i->mediaView();
  ASSERT_EQ(requests.size(), 3u);
  requests[0].completion(std::nullopt);
  requests[1].completion(QByteArray("not a picture"));
  // The completion lives on in requests after its item is destroyed, so it must not touch the item
  // without finding out whether it still exists.
  gone.reset();
  requests[2].completion(png(scenery()));
  testsupport::spinUntil([&] { return !failed->imageRequestInFlight() && !garbage->imageRequestInFlight(); });
  EXPECT_FALSE(failed->imageRequestInFlight());
  EXPECT_TRUE(failed->imageView.image.isNull());
  // The card stays readable after a failure: the veil remains although no picture came.
  EXPECT_FALSE(failed->blackMaskView.hidden);
  EXPECT_TRUE(garbage->imageView.image.isNull());
  testsupport::spinFor(20);  // the answer for the destroyed item is dropped without harm

  // With no service to ask, the card is still built and must not claim a request that nobody could
  // ever answer.
  IMMessagePostShareItem::setServices({});
  auto unserved = item(post(QString(), file(QStringLiteral("d.png"), 1)));
  EXPECT_NE(unserved->mediaView(), nullptr);
  EXPECT_FALSE(unserved->imageRequestInFlight());
}

TEST_F(PostShareItemTest, LateAvatarReplacesTheInitials) {
  cardtest::RecordingAvatars avatars;
  avatars.install();
  auto i = item(post(QStringLiteral("Hello")));
  // The key has to be set before the view is built, since building it is what asks for the avatar.
  i->contact->photoKey = QStringLiteral("photo-ann");
  i->mediaView();
  ASSERT_EQ(avatars.later.size(), 1u);
  EXPECT_FALSE(i->nameAvatarContentView.hidden);
  const QImage face = cardtest::solidImage(QSize(24, 24), Qt::darkCyan);
  // The checks follow without waiting for events, so the avatar has to replace the initials within
  // this call.
  avatars.later[0].second(face);
  EXPECT_TRUE(i->nameAvatarContentView.hidden);
  EXPECT_EQ(i->avatarImageView.image, face);
}

TEST_F(PostShareItemTest, RowsInBothDirections) {
  // Rows with scenery.png find their picture at once. The row with loading.png makes a request
  // that is never answered, so it shows the state before a picture arrives.
  DNMRMediaFileManager::instance().storeImage(scenery(), QStringLiteral("scenery.png"));
  cardtest::RecordingAvatars avatars;
  avatars.known.insert(QStringLiteral("photo-ann"), cardtest::solidImage(QSize(48, 48), QColor(0xE0, 0x7A, 0x5F)));
  avatars.install();
  const QString longText = QStringLiteral(
      "Our trip to the mountains was wonderful: three days of hiking, a lake so clear you could see the stones, and "
      "far too many photos to share here.");
  struct Row {
    QJsonObject payload;
    bool added;
    QString name;
    QString photo;
  };
  // The rows cover a picture, a pending picture, short and long text, files with and without text,
  // emoji, and right-to-left text and names. Just those with a photo key show an avatar; the
  // others show initials or, for an added post, neither.
  const QList<Row> rows = {
      {post(QStringLiteral("Sunset over the hills"), file(QStringLiteral("scenery.png"), 1)), false,
       QStringLiteral("Ann"), QStringLiteral("photo-ann")},
      {post(QString(), file(QStringLiteral("loading.png"), 1)), false, QStringLiteral("Ann"), QString()},
      {post(QStringLiteral("Hi")), false, QStringLiteral("Zoë"), QString()},
      {post(QStringLiteral("Minutes of the meeting"), std::nullopt,
            file(QStringLiteral("Quarterly report — final version with appendix.pdf"), 2'400'000)),
       false, QStringLiteral("Ann"), QStringLiteral("photo-ann")},
      {post(QString(), std::nullopt, file(QStringLiteral("notes.txt"), 1536)), true, QStringLiteral("Ann"), QString()},
      {post(longText), false, QStringLiteral("Maximilian Alexander von Hohenberg-Strelitz"), QString()},
      {post(QStringLiteral("🎉🎂🥳")), true, QStringLiteral("Ann"), QString()},
      {post(QStringLiteral("שלום לכולם, הנה הפוסט החדש שלי")), false, QStringLiteral("דנה"), QString()},
      {post(QStringLiteral("مرحبا بالجميع mixed with English")), false, QStringLiteral("سلمى"), QString()},
  };
  cardtest::RowStrip strip;
  qint64 n = 0;
  for (const Row& r : rows) {
    for (bool outgoing : {false, true}) {
      // A new item for each direction, because an item keeps its built view and that view belongs
      // to one row.
      auto i = std::shared_ptr<IMMessagePostShareItem>(item(r.payload, r.name, r.added).release());
      i->contact->photoKey = r.photo;
      // 700 goes with an added post and 701 with a shared one; the counter gives each row its own
      // number.
      cardtest::addRow(strip, host, delegate, i, r.added ? 700 : 701, outgoing, n++);
    }
  }
  EXPECT_FALSE(strip.save(QStringLiteral("post-share-item-rows")).isEmpty());
  cardtest::expectClicksReachTheChatView(strip, delegate);
  for (const auto& r : strip.rows()) {
    // The cast holds because every row in this strip was added above with an item of this type.
    auto* i = static_cast<IMMessagePostShareItem*>(r.cell->model()->item.get());
    // The cell must give the card exactly the size that the item reports, or the card would be cut
    // off or leave a gap in its bubble.
    EXPECT_EQ(r.cell->customView->frame.size(), i->mediaViewDisplaySize());
  }
}

}  // namespace
