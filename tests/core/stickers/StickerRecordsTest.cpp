// The sticker and GIF records: kinds and addresses, equality, and their stored forms read back
// from the property-list files the servicer writes.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include "TestSupport.h"
#include "core/foundation/PropertyList.h"
#include "core/stickers/GiphyHistorySet.h"
#include "core/stickers/Sticker.h"
#include "core/stickers/StickerKeywordPackage.h"
#include "core/stickers/StickerLocation.h"
#include "core/stickers/StickerSet.h"

namespace {

// Through an XML property-list file and back, as the servicer stores every list.
QJsonObject throughFile(const QJsonObject& object) {
  const QString path = testsupport::freshDir(QStringLiteral("plist")) + QStringLiteral("/list.plist");
  // EXPECT rather than ASSERT, since an ASSERT can't be used in a function that returns a value. A
  // failed write is recorded and the helper goes on.
  EXPECT_TRUE(foundation::plist::writePropertyListFile(path, object, foundation::plist::Form::Xml));
  // A list that can't be read comes back as an empty object, so the caller's own comparisons fail
  // instead of an empty optional being read.
  return foundation::plist::readPropertyListFile(path).value_or(QJsonObject());
}

// A set with a value for each key. Of its five stickers, "main" and "tab" go by their names into
// fields of their own, which leaves three in the list. Sticker "a" names set 99 while the set
// itself is 7, so a test can see which id wins.
QJsonObject setDictionary() {
  return QJsonObject{
      {"productId", 7},
      {"price", 1.5},
      {"status", 1},
      {"version", 4},
      {"collectType", 3},
      {"local", QJsonObject{{"eng", QJsonObject{{"title", "Cats & <Dogs>"}, {"description", "line\nbreak"}}}}},
      {"isNew", 1},
      {"hasBought", true},
      {"buyingTime", 1700000000123.0},
      {"dlCount", 42},
      {"stickers", QJsonArray{QJsonObject{{"name", "a"}, {"stickerId", "s-1"}, {"productId", 99}},
                              QJsonObject{{"name", "main"}, {"stickerId", "m-1"}},
                              QJsonObject{{"name", "b"}, {"stickerId", "st2_s-2"}},
                              QJsonObject{{"name", "tab"}, {"stickerId", "t-1"}},
                              QJsonObject{{"name", "c"}, {"stickerId", "st3_s-3"}}}},
  };
}

}  // namespace

TEST(StickerRecordsTest, KindAndAddressesFollowTheIdPrefix) {
  struct Row {
    const char* id;
    qint32 kind;
    const char* ownEnding;
  };
  // The prefix counts only at the very start: "xst2_late" holds "st2_" one character in and stays
  // kind 1, like "plain".
  const Row rows[] = {{"st2_wave", 2, ".json"}, {"st3_gif", 3, ".gif"}, {"plain", 1, ".png"}, {"xst2_late", 1, ".png"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    const auto sticker = Sticker::initWithName("n", 12, row.id);
    EXPECT_EQ(sticker->stickerType(), row.kind);
    const QString still = sticker->URL().toString();
    EXPECT_TRUE(still.startsWith("https://"));
    // The still picture is a .png for every kind. For "st2_wave" this address ends in
    // /12/st2_wave.png, while remoteURLOfKind() ends in /12/st2_wave.json.
    EXPECT_TRUE(still.endsWith(QStringLiteral("/StickerProduct/12/%1.png").arg(row.id)));
    EXPECT_TRUE(sticker->remoteURLOfKind().toString().endsWith(QStringLiteral("/12/%1%2").arg(row.id, row.ownEnding)));
    // Empty for every kind but 2, as the next check is for every kind but 3; a kind 1 sticker
    // therefore has neither address.
    EXPECT_EQ(sticker->lottieURL().isEmpty(), row.kind != 2);
    EXPECT_EQ(sticker->customGifURL().isEmpty(), row.kind != 3);
    EXPECT_TRUE(sticker->filePath().endsWith(QStringLiteral("/StickerProduct/12/%1.png").arg(row.id)));
  }
  EXPECT_EQ(Sticker().stickerType(), 1);
}

TEST(StickerRecordsTest, IdsThatAreNoPlainNamesGiveNoPathOrAddress) {
  // Each row breaks one rule: a path separator, a space, no id at all, 200 characters, a set id of
  // zero or below, a letter outside ASCII. Either half being bad is enough, so "ok" fails in set
  // 0.
  const std::vector<std::pair<qint64, QString>> rows = {{5, "../escape"},       {5, "a/b"}, {5, "a b"}, {5, ""},
                                                        {5, QString(200, 'a')}, {0, "ok"},  {-3, "ok"}, {5, "ü"}};
  for (const auto& [setId, stickerId] : rows) {
    SCOPED_TRACE(stickerId.left(20).toStdString() + " in " + std::to_string(setId));
    const auto sticker = Sticker::initWithName({}, setId, stickerId);
    EXPECT_TRUE(sticker->filePath().isEmpty());
    EXPECT_TRUE(sticker->URL().isEmpty());
    EXPECT_TRUE(sticker->fileURL().isEmpty());
    EXPECT_TRUE(sticker->image().isNull());
  }
  // The counterpart: letters, digits, underscore and hyphen pass, so refusing everything would not
  // satisfy this test.
  EXPECT_FALSE(Sticker::initWithName({}, 5, "ok_1-A")->filePath().isEmpty());
}

TEST(StickerRecordsTest, ThePathAndAddressesAreComputedWithoutTouchingTheDisk) {
  // Any thread may ask, the GUI thread included: asking makes no folder and reads no file.
  int fileWork = 0;
  stickers::StickerLocation::setFileWorkObserverForTesting([&fileWork] { ++fileWork; });
  // The folder check below needs set 777001 to have no folder beforehand, so keep this id out of
  // tests that store pictures.
  const auto sticker = Sticker::initWithName("n", 777001, "st2_new");
  const QString path = sticker->filePath();
  ASSERT_FALSE(path.isEmpty());
  EXPECT_FALSE(sticker->fileURL().isEmpty());
  EXPECT_FALSE(sticker->URL().isEmpty());
  EXPECT_FALSE(sticker->lottieURL().isEmpty());
  EXPECT_FALSE(sticker->copy()->filePath().isEmpty());
  // Looks at the folder, not the file: working out the path must not have created it.
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath()));
  // Has to stand before image(), which raises the count.
  EXPECT_EQ(fileWork, 0);
  // The picture itself is a read of the disk, and is noted as one.
  EXPECT_TRUE(sticker->image().isNull());
  // The read is counted although there is no file to find and the picture comes back null.
  EXPECT_EQ(fileWork, 1);
  // The observer refers to the local counter, so it must be gone before the counter is.
  stickers::StickerLocation::setFileWorkObserverForTesting({});
}

TEST(StickerRecordsTest, EqualityIsByIds) {
  const auto a = Sticker::initWithName("x", 1, "s");
  EXPECT_TRUE(Sticker::isEqual(a, Sticker::initWithName("other name", 1, "s")));
  EXPECT_FALSE(Sticker::isEqual(a, Sticker::initWithName("x", 2, "s")));
  EXPECT_FALSE(Sticker::isEqual(a, Sticker::initWithName("x", 1, "t")));
  // Without ids only the very same object is equal to itself; two separate blank stickers differ,
  // although their fields match.
  const auto blank = std::make_shared<Sticker>();
  EXPECT_TRUE(Sticker::isEqual(blank, blank));
  EXPECT_FALSE(Sticker::isEqual(blank, std::make_shared<Sticker>()));

  auto set = std::make_shared<StickerSet>();
  set->stickerSetID = 3;
  auto same = std::make_shared<StickerSet>();
  same->stickerSetID = 3;
  // A different version doesn't make it a different set.
  same->version = 9;
  EXPECT_TRUE(StickerSet::isEqual(set, same));
  EXPECT_FALSE(StickerSet::isEqual(std::make_shared<StickerSet>(), std::make_shared<StickerSet>()));

  GiphyInfo g1, g2, none;
  g1.gifID = g2.gifID = "abc";
  // The thumbnail address takes no part in the comparison either.
  g2.thumbURL = QUrl("https://x/y.gif");
  EXPECT_TRUE(g1.isEqual(g2));
  EXPECT_TRUE(none.isEqual(none));
  EXPECT_FALSE(none.isEqual(GiphyInfo()));
}

TEST(StickerRecordsTest, SetReadsMainTabAndStickersAndReadsBackTheSameFromItsFile) {
  const auto set = StickerSet::initWithDictionary(setDictionary());
  ASSERT_EQ(set->stickers.size(), 3);
  EXPECT_EQ(set->main->stickerID(), "m-1");
  EXPECT_EQ(set->tab->stickerID(), "t-1");
  // Inside a set with an id, every sticker takes the set's id.
  EXPECT_EQ(set->stickers[0]->stickerSetID(), 7);
  // The dictionary holds the number 1 here, which reads as true and is written back as a JSON
  // boolean.
  EXPECT_TRUE(set->isNew);
  EXPECT_TRUE(set->hasBought);

  const QJsonObject written = set->toDictionary();
  EXPECT_EQ(written.value("isNew"), QJsonValue(true));
  // Nested as in the stored list: account name, then "products", then the sets.
  const QJsonObject stored = throughFile(QJsonObject{{"alice", QJsonObject{{"products", QJsonArray{written}}}}});
  const auto back =
      StickerSet::initWithDictionary(stored.value("alice").toObject().value("products").toArray().at(0).toObject());
  // Compared with the written form, not with setDictionary(), whose isNew is 1 where the written
  // one is true.
  EXPECT_EQ(back->toDictionary(), written);
  // Index 1 is "st2_s-2": "main" stood between it and "a" and has left the list.
  EXPECT_EQ(back->stickers[1]->stickerType(), 2);
  // The characters & < > are markup in XML, so they must be escaped on the way out and restored on
  // the way in.
  EXPECT_EQ(back->localeDict.value("eng").toObject().value("title").toString(), "Cats & <Dogs>");
  // Too large for 32 bits, so a narrower integer on the way would show here.
  EXPECT_EQ(back->buyingTime.toDouble(), 1700000000123.0);
  EXPECT_EQ(back->price.toDouble(), 1.5);
}

TEST(StickerRecordsTest, MissingAndNullKeysReadAsEmptyAndAreLeftOutWhenWritten) {
  // An explicit null must read like a missing key, for the set's texts and for a sticker's id.
  QJsonObject raw{{"local", QJsonValue::Null},
                  {"stickers", QJsonArray{QJsonObject{{"stickerId", QJsonValue::Null}, {"productId", 4}}}}};
  const auto set = StickerSet::initWithDictionary(raw);
  EXPECT_FALSE(set->hasLocalizedTexts());
  // A sticker with a null id still keeps its place in the list.
  ASSERT_EQ(set->stickers.size(), 1);
  // Without a set id, the sticker keeps its own.
  EXPECT_EQ(set->stickers[0]->stickerSetID(), 4);
  EXPECT_TRUE(set->stickers[0]->stickerID().isEmpty());
  const QJsonObject written = set->toDictionary();
  // These are written even when the input had none of them; the keys in the next loop appear only
  // when they have a value.
  for (const char* key : {"status", "collectType", "isNew", "hasBought", "stickers"})
    EXPECT_TRUE(written.contains(key));
  for (const char* key : {"productId", "price", "version", "local", "buyingTime", "dlCount"}) {
    EXPECT_FALSE(written.contains(key)) << key;
  }

  StickerKeywordPackage empty;
  empty.language = "en";
  const QJsonObject package = throughFile(empty.toDictionary());
  // An empty list is stored as an empty array, which differs from a missing key; an unset version
  // is left out.
  EXPECT_EQ(package.value("stickerKeywords"), QJsonArray());
  EXPECT_FALSE(package.contains("version"));

  GiphyInfo noThumb;
  noThumb.gifID = "g1";
  EXPECT_EQ(noThumb.toDictionary(), (QJsonObject{{"gifID", "g1"}}));
}

TEST(StickerRecordsTest, KeywordPackageAndGifHistoryReadBackFromTheirFiles) {
  const QJsonObject packageDict{
      {"language", "zht"},
      {"version", 12},
      {"stickerKeywords",
       QJsonArray{QJsonObject{
                      {"productId", 1}, {"stickerId", "p-1-1"}, {"name", "你好"}, {"keyword", "你好"}, {"version", 12}},
                  QJsonObject{}}}};
  const auto package = StickerKeywordPackage::initWithDictionary(throughFile(packageDict));
  // Reading keeps the empty entry, so two are held here; only writing drops it.
  ASSERT_EQ(package->stickerKeywords.size(), 2);
  EXPECT_EQ(package->stickerKeywords[0]->keyword, "你好");
  // The empty keyword is not written back.
  EXPECT_EQ(package->toDictionary().value("stickerKeywords").toArray().size(), 1);
  EXPECT_EQ(package->toDictionary().value("version").toInteger(), 12);

  GiphyHistorySet history;
  // Deliberately not alphabetical, so a list sorted on the way would be noticed.
  for (const char* id : {"b", "a"}) {
    auto info = std::make_shared<GiphyInfo>();
    info->gifID = id;
    info->thumbURL = QUrl(QStringLiteral("https://gifs.example/%1.gif?x=1&y=2").arg(id));
    history.giphyInfos << info;
  }
  const auto back = GiphyHistorySet::initWithDictionary(throughFile(history.toDictionary()));
  ASSERT_EQ(back->giphyInfos.size(), 2);
  EXPECT_EQ(back->giphyInfos[0]->gifID, "b");
  EXPECT_EQ(back->giphyInfos[1]->thumbURL, QUrl("https://gifs.example/a.gif?x=1&y=2"));
}

TEST(StickerRecordsTest, XmlFormRefusesTextsItCannotCarry) {
  // XML can't return these unchanged: a parser turns a bare carriage return into a line feed,
  // U+0001 is not allowed in XML 1.0, and a lone surrogate has no valid encoding. The writer must
  // give no result rather than an altered text.
  for (const QString& text : {QStringLiteral("a\rb"), QStringLiteral("nul\u0001"), QString(QChar(0xD800))}) {
    EXPECT_FALSE(foundation::plist::xmlPropertyList(QJsonObject{{"k", text}}));
  }
  // The binary form carries them exactly.
  const QJsonObject odd{{"k", QStringLiteral("a\rb\u0001")}};
  EXPECT_EQ(foundation::plist::readPropertyList(*foundation::plist::binaryPropertyList(odd)), odd);
  // Large whole numbers stay whole.
  const QJsonObject big{{"n", qint64(1) << 52}, {"r", 0.25}};
  EXPECT_EQ(foundation::plist::readPropertyList(*foundation::plist::xmlPropertyList(big)), big);
}
