// The store's list rules: how own sets join the shop's in the All list, which language a row and
// the detail panel show, and the count text.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "core/foundation/BundleEx.h"
#include "ui/stickers/StickerStoreLists.h"

namespace {

// `extra` is a copy, so adding the id leaves the caller's object alone; a `productId` already in
// it would be overwritten.
StickerSetPtr setOf(qint64 id, QJsonObject extra = {}) {
  extra.insert(QStringLiteral("productId"), id);
  return StickerSet::initWithDictionary(extra);
}

// Keeps the list's order, so comparing the result checks the position of each set as well as its
// presence.
QList<qint64> idsOf(const StickerSetList& sets) {
  QList<qint64> ids;
  for (const StickerSetPtr& set : sets) ids << set->stickerSetID;
  return ids;
}

}  // namespace

TEST(StickerStoreLists, OwnSetsJoinTheShopByBuyingTime) {
  // The versions fall from 30 to 10, so a buying time of 25 passes set 1 (30) and lands before set
  // 2 (20).
  const StickerSetList shop{setOf(1, {{"version", 30}}), setOf(2, {{"version", 20}}), setOf(3, {{"version", 10}})};
  struct Case {
    const char* what;
    StickerSetList own;
    QList<qint64> expected;
  };
  // The comparison is strict: a buying time of 10 does not go before the version equal to it, so
  // set 7 ends up last.
  const QList<Case> cases{
      {"an own set that the shop also has stays at the shop's place", {setOf(2, {{"buyingTime", 99}})}, {1, 2, 3}},
      {"placed before the first shop set whose version is below the buying time",
       {setOf(7, {{"buyingTime", 25}})},
       {1, 7, 2, 3}},
      {"a buying time above every version goes first", {setOf(7, {{"buyingTime", 31}})}, {7, 1, 2, 3}},
      {"no shop version below it: appended", {setOf(7, {{"buyingTime", 10}})}, {1, 2, 3, 7}},
      {"no buying time: appended, after the sets placed before it",
       {setOf(8), setOf(7, {{"buyingTime", 25}}), setOf(9)},
       {1, 7, 2, 3, 8, 9}},
      {"two own sets before the same shop set keep their order",
       {setOf(7, {{"buyingTime", 25}}), setOf(8, {{"buyingTime", 21}})},
       {1, 7, 8, 2, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(idsOf(stickerstore::allList(shop, c.own)), c.expected) << c.what;
  }
  // With an empty shop there is no version to compare with, and the own set makes up the whole
  // list.
  EXPECT_EQ(idsOf(stickerstore::allList({}, {setOf(5, {{"buyingTime", 3}})})), QList<qint64>{5});
}

TEST(StickerStoreLists, RowsAndDetailPickTheirLanguage) {
  const QJsonObject texts{{"eng", QJsonObject{{"title", "Cats"}, {"description", "Cats at play"}}},
                          {"cht", QJsonObject{{"title", "貓咪"}}},
                          {"chs", QJsonObject{{"title", "猫咪"}}},
                          {"vi", QJsonObject{{"title", "Mèo"}, {"description", "Mèo chơi"}}}};
  const StickerSetPtr set = setOf(1, {{"local", texts}});
  // getLocaleLanguage: en 0, zh-Hant 1, zh-Hans 2, vi 3, th 4, ja 5.
  const QStringList rowTitles{"Cats", "貓咪", "猫咪", "Cats", "Cats", "Cats"};
  // Differs from the row titles only at index 3: the detail shows Vietnamese where the row stays
  // English. The set has no Thai or Japanese text, so both show English there.
  const QStringList detailTitles{"Cats", "貓咪", "猫咪", "Mèo", "Cats", "Cats"};
  for (int language = 0; language < rowTitles.size(); ++language) {
    EXPECT_EQ(stickerstore::localeText(*set, stickerstore::rowLanguageKey(language), "title"), rowTitles.at(language))
        << language;
    EXPECT_EQ(stickerstore::localeText(*set, stickerstore::detailLanguageKey(language), "title"),
              detailTitles.at(language))
        << language;
  }
  // A text missing from a language that the set does have comes back empty, not as the English
  // description.
  EXPECT_EQ(stickerstore::localeText(*set, "cht", "description"), QString());
}

TEST(StickerStoreLists, CountTextFallsBackToTen) {
  BundleEx::setLanguage(QStringLiteral("en"));
  // A null value gives 10; below, a number and a numeric string are both shown as they are.
  EXPECT_EQ(stickerstore::countText(QJsonValue()), "10 Times");
  EXPECT_EQ(stickerstore::countText(QJsonValue(1234)), "1234 Times");
  EXPECT_EQ(stickerstore::countText(QJsonValue("87")), "87 Times");
  BundleEx::setLanguage(QStringLiteral("ja"));
  EXPECT_EQ(stickerstore::countText(QJsonValue(5)), "5 回");
  // The language outlives this test, so English is put back; the EXPECT checks above do not return
  // early, so a failed one still reaches this line.
  BundleEx::setLanguage(QStringLiteral("en"));
}
