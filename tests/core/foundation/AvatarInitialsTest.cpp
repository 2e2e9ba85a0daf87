// The letters of a name avatar: whole user-perceived characters as the name writes them, and the
// fixed letters of empty names, for people and groups.
#include <gtest/gtest.h>

#include "core/foundation/AvatarInitials.h"

namespace {

TEST(AvatarInitials, TakeWholeCharactersAsWritten) {
  struct Case {
    QString name;
    QString person;
    QString group;
  };
  const Case cases[] = {
      {QStringLiteral("anna"), QStringLiteral("a"), QStringLiteral("an")},
      {QStringLiteral("Zed"), QStringLiteral("Z"), QStringLiteral("Ze")},
      {QStringLiteral("é"), QStringLiteral("é"), QStringLiteral("é")},
      {QStringLiteral("e\u0301mile"), QStringLiteral("e\u0301"), QStringLiteral("e\u0301m")},
      {QStringLiteral("สมชาย"), QStringLiteral("ส"), QStringLiteral("สม")},
      {QStringLiteral("ゆき"), QStringLiteral("ゆ"), QStringLiteral("ゆき")},
      {QStringLiteral("👩‍👩‍👧 family"), QStringLiteral("👩‍👩‍👧"),
       QStringLiteral("👩‍👩‍👧 ")},
      {QStringLiteral("🇯🇵Tokyo"), QStringLiteral("🇯🇵"), QStringLiteral("🇯🇵T")},
      {QString(), QStringLiteral("U"), QStringLiteral("G")},
      {QStringLiteral(""), QStringLiteral("U"), QStringLiteral("G")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(foundation::personInitials(c.name), c.person) << c.name.toStdString();
    EXPECT_EQ(foundation::groupInitials(c.name), c.group) << c.name.toStdString();
  }
  EXPECT_EQ(foundation::avatarInitials(QStringLiteral("abc"), 3, QStringLiteral("?")), QStringLiteral("abc"));
  EXPECT_EQ(foundation::avatarInitials(QString(), 1, QStringLiteral("?")), QStringLiteral("?"));
}

}  // namespace
