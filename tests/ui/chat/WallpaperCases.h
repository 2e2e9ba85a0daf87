#pragma once
// One table of wallpaper cases over the kinds of conversation: which of the chat's own key, the
// group's photo and the account's key shows, the keys refused, and the change notices a view
// takes. The one-to-one and the group wallpaper tests each run the cases of their kind on their
// real view, starting every case from a known wallpaper so that "the background stays" shows.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <optional>
#include <vector>

#include "TestSupport.h"
#include "ui/chat/ChatWallpaper.h"
#include "ui/chat/IMBackgroundView.h"
#include "ui/chat/IMTableView.h"
#include "ui/foundation/StyleUtil.h"

namespace wallpapercases {

enum class Shows {
  Plain,    // no picture: the table's own grey
  Default,  // "wallpaper_00"
  Named,    // the built-in wallpaper of the case's name
  Custom,   // the saved picture "mine.png"
  Photo,    // the group's photo (cached)
  Stays,    // nothing new: the wallpaper shown before stays
};

struct Case {
  const char* name;
  QString ownKey;                  // the chat's own key
  QString photoKey;                // the group's photo (a group only)
  std::optional<QString> account;  // the account's key; none: never set
  QString named;                   // for Shows::Named
  std::optional<Shows> oneToOne;   // none: the kind does not ask the case
  std::optional<Shows> group;
};

inline QImage solid(QColor color, QSize size = QSize(64, 48)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

inline const QColor kCustomColour(0xf2, 0xd9, 0xc4);
inline const QColor kPhotoColour(0xc0, 0x20, 0x20);
// What every case starts from.
inline const QString kShownBefore = QStringLiteral("wallpaper_09");

// The documents folder's pictures: "mine.png", and what must be refused (a link leading out, a
// picture in a subfolder, a hidden one, one that is no picture); answers a picture outside.
inline QString writeFiles(const QString& documents) {
  const QDir folder(documents);
  EXPECT_TRUE(QDir().mkpath(documents));
  EXPECT_TRUE(solid(kCustomColour).save(folder.filePath(QStringLiteral("mine.png"))));
  const QString outside = QDir(testsupport::freshDir(QStringLiteral("outside"))).filePath(QStringLiteral("x.png"));
  EXPECT_TRUE(solid(Qt::magenta).save(outside));
  QFile::remove(folder.filePath(QStringLiteral("link.png")));
  EXPECT_TRUE(QFile::link(outside, folder.filePath(QStringLiteral("link.png"))));
  EXPECT_TRUE(QDir(documents).mkpath(QStringLiteral("sub")));
  EXPECT_TRUE(solid(Qt::cyan).save(folder.filePath(QStringLiteral("sub/in.png"))));
  EXPECT_TRUE(solid(Qt::cyan).save(folder.filePath(QStringLiteral(".hidden.png"))));
  QFile words(folder.filePath(QStringLiteral("words.png")));
  EXPECT_TRUE(words.open(QIODevice::WriteOnly));
  words.write("not a picture");
  return outside;
}

// A one-to-one chat shows the default for a key naming no picture; a group leaves its background.
inline std::vector<Case> keyCases(const QString& outsidePicture) {
  using S = Shows;
  const QString plain = QStringLiteral("wallpaper_default");
  return {
      {"no key at all", {}, {}, std::nullopt, {}, S::Default, S::Default},
      {"the plain choice", plain, {}, std::nullopt, {}, S::Plain, S::Plain},
      {"the account's plain choice", {}, {}, plain, {}, S::Plain, S::Plain},
      {"a built-in one", QStringLiteral("wallpaper_07"), {}, {}, QStringLiteral("wallpaper_07"), S::Named, S::Named},
      {"the account's built-in one",
       {},
       {},
       QStringLiteral("wallpaper_07"),
       QStringLiteral("wallpaper_07"),
       S::Named,
       S::Named},
      {"the chat's key comes first",
       QStringLiteral("wallpaper_07"),
       {},
       plain,
       QStringLiteral("wallpaper_07"),
       S::Named,
       S::Named},
      {"a saved picture", QStringLiteral("mine.png"), {}, {}, {}, S::Custom, S::Custom},
      {"the account's saved picture", {}, {}, QStringLiteral("mine.png"), {}, S::Custom, S::Custom},
      {"the account's key stored empty", {}, {}, QString(QLatin1String("")), {}, S::Default, S::Default},
      {"the account's key names nothing", {}, {}, QStringLiteral("gone.png"), {}, S::Default, S::Stays},
      {"refused: a path", QStringLiteral("sub/in.png"), {}, {}, {}, S::Default, S::Stays},
      {"refused: a parent path", QStringLiteral("../x.png"), {}, {}, {}, S::Default, S::Stays},
      {"refused: an absolute path", outsidePicture, {}, {}, {}, S::Default, S::Stays},
      {"refused: a leading dot", QStringLiteral(".hidden.png"), {}, {}, {}, S::Default, S::Stays},
      {"refused: dot dot", QStringLiteral(".."), {}, {}, {}, S::Default, S::Stays},
      {"refused: a link leading outside", QStringLiteral("link.png"), {}, {}, {}, S::Default, S::Stays},
      {"refused: a missing file", QStringLiteral("gone.png"), {}, {}, {}, S::Default, S::Stays},
      {"refused: not a picture", QStringLiteral("words.png"), {}, {}, {}, S::Default, S::Stays},
      {"refused: an application image that is no wallpaper",
       QStringLiteral("icon_chat_file"),
       {},
       {},
       {},
       S::Default,
       S::Stays},
      // A group's "0" names no key; a one-to-one chat's is a key naming nothing.
      {"\"0\" is no choice: the photo shows",
       QStringLiteral("0"),
       QStringLiteral("photo-1"),
       {},
       {},
       S::Default,
       S::Photo},
      {"the user's choice wins over the photo",
       QStringLiteral("wallpaper_05"),
       QStringLiteral("photo-1"),
       {},
       QStringLiteral("wallpaper_05"),
       S::Named,
       S::Named},
      {"no choice, \"0\" photo, no preference", {}, QStringLiteral("0"), std::nullopt, {}, S::Default, S::Default},
      {"the account's wallpaper",
       {},
       {},
       QStringLiteral("wallpaper_03"),
       QStringLiteral("wallpaper_03"),
       S::Named,
       S::Named},
      {"the plain choice shows no picture", plain, {}, {}, {}, S::Plain, S::Plain},
  };
}

// Whether the wallpaper shows what the case expects.
inline void expectShows(ChatWallpaper& wallpaper, IMTableView& table, Shows shows, const QString& named) {
  const QImage image = wallpaper.backgroundView()->image();
  const QImage fallback = StyleUtil::getImageByName(chatwallpaper::kDefaultWallpaperKey);
  ASSERT_FALSE(fallback.isNull());
  const bool picture = shows != Shows::Plain;
  EXPECT_EQ(wallpaper.backgroundView()->isHidden(), !picture);
  EXPECT_EQ(table.backgroundColor(), picture ? QColor(Qt::transparent) : QColor(0xED, 0xED, 0xED));
  switch (shows) {
    case Shows::Plain:
      EXPECT_TRUE(image.isNull());
      break;
    case Shows::Default:
      EXPECT_EQ(image, fallback);
      break;
    case Shows::Named:
      EXPECT_EQ(image, StyleUtil::getImageByName(named));
      EXPECT_NE(image, fallback);
      break;
    case Shows::Custom:
      ASSERT_FALSE(image.isNull());
      EXPECT_EQ(QColor(image.pixel(3, 3)), kCustomColour);
      break;
    case Shows::Photo:
      ASSERT_FALSE(image.isNull());
      EXPECT_EQ(QColor(image.pixel(3, 3)), kPhotoColour);
      break;
    case Shows::Stays:
      EXPECT_EQ(image, StyleUtil::getImageByName(kShownBefore));
      break;
  }
}

// The objects of a change notice; only the chat's own record redraws the wallpaper.
enum class Notice { AGroup, AnotherContact, Nothing, ThisChat };
struct NoticeCase {
  const char* name;
  Notice object;
};
inline std::vector<NoticeCase> ignoredNotices() {
  return {{"a group that is not this chat", Notice::AGroup},
          {"another contact", Notice::AnotherContact},
          {"no object", Notice::Nothing}};
}

}  // namespace wallpapercases
