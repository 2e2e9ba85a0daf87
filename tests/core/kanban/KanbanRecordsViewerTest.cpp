// Viewers with their contacts, and the display title and mention list of a kanban.
#include <QTimeZone>

#include "KanbanRecordsTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/kanban/KanbanTitleCache.h"
#include "core/session/LoginManager.h"

namespace {

using kanbantest::KanbanRecordsTest;

BoardViewerDataPtr buildViewer(const QJsonObject& data) {
  return kanbantest::onWorker([data] { return BoardViewerData::initWithData(data); });
}

QStringList accountNames(const QList<ContactPtr>& contacts) {
  QStringList names;
  for (const ContactPtr& contact : contacts) names << contact->accountName;
  return names;
}

TEST_F(KanbanRecordsTest, AViewerBecomesANonFriendContactWithItsCustomId) {
  const BoardViewerDataPtr viewer =
      buildViewer({{"userId", 56}, {"userName", "viewer56"}, {"customId", "dana.w"}, {"editAuth", 1}});
  EXPECT_EQ(viewer->userId, 56);
  EXPECT_EQ(viewer->userName, QStringLiteral("viewer56"));
  EXPECT_EQ(viewer->customId, QStringLiteral("dana.w"));
  EXPECT_EQ(viewer->editAuth, 0);
  ASSERT_TRUE(viewer->contact);
  EXPECT_EQ(viewer->contact->accountName, QStringLiteral("viewer56"));
  EXPECT_EQ(viewer->contact->userId, 56);
  EXPECT_EQ(contactRows(QStringLiteral("viewer56")), 1);
  // Built again: the row is found, not made twice.
  EXPECT_TRUE(buildViewer({{"userId", 56}, {"userName", "viewer56"}})->contact);
  EXPECT_EQ(contactRows(QStringLiteral("viewer56")), 1);
  // customId only when the key is there.
  EXPECT_TRUE(buildViewer({{"userId", 57}, {"userName", "viewer57"}})->customId.isNull());
}

TEST_F(KanbanRecordsTest, TheOwnViewerEntryGetsAContactInMemoryOnly) {
  setMe(34);
  LoginManager::instance().setLoginDisplayName(QStringLiteral("Me Myself"));
  AccountPreferenceManager::instance().setPhotoKey(QStringLiteral("photo-34"), accountName);
  const int before = allContactRows();
  const BoardViewerDataPtr viewer = buildViewer({{"userId", 34}, {"userName", accountName}});
  ASSERT_TRUE(viewer->contact);
  EXPECT_EQ(viewer->contact->accountName, accountName);
  EXPECT_EQ(viewer->contact->displayName, QStringLiteral("Me Myself"));
  EXPECT_EQ(viewer->contact->searchKey(), QStringLiteral("Me Myself"));
  EXPECT_EQ(viewer->contact->userId, 34);
  EXPECT_EQ(viewer->contact->photoKey, QStringLiteral("photo-34"));
  EXPECT_EQ(allContactRows(), before);
}

TEST_F(KanbanRecordsTest, AViewerWithABadNameMakesNoContactRow) {
  const QString tooLong = QString(61, QLatin1Char('a'));
  const QStringList names{QStringLiteral("two words"),  QStringLiteral("system"),
                          QStringLiteral("anonymous7"), QStringLiteral("x'); DROP TABLE Contact;--"),
                          QStringLiteral("../../etc"),  tooLong,
                          QStringLiteral("name\nline"), QString()};
  const int before = allContactRows();
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(BoardViewerData::acceptsUserName(name));
    const BoardViewerDataPtr viewer = buildViewer({{"userId", 90}, {"userName", name}, {"customId", "custom"}});
    EXPECT_FALSE(viewer->contact);
    EXPECT_EQ(viewer->userId, 90);  // the entry itself is kept
  }
  EXPECT_EQ(allContactRows(), before);
  for (const char* good : {"viewer56", "a.b_c-d", "UPPER9"}) EXPECT_TRUE(BoardViewerData::acceptsUserName(good));
}

TEST_F(KanbanRecordsTest, DisplayTitleFallsBackFromTheRoomToTheCacheToKanban) {
  addGroup(701, QStringLiteral("Design team"));
  addContact(QStringLiteral("twelve"), 12, QStringLiteral("Twelve"));
  const QString kanbanText = foundation::localized(QStringLiteral("Kanban"));
  ASSERT_FALSE(kanbanText.isEmpty());
  const QJsonArray cases = kanbantest::fixture(QStringLiteral("records-display-title.json")).array();
  ASSERT_FALSE(cases.isEmpty());
  for (const QJsonValue& value : cases) {
    const QJsonObject entry = value.toObject();
    SCOPED_TRACE(entry.value("case").toString().toStdString());
    setMe(entry.value("me").toInteger());
    kanban::TitleCache cache;
    const QJsonObject cached = entry.value("cache").toObject();
    for (auto it = cached.begin(); it != cached.end(); ++it) {
      const QJsonObject item = it.value().toObject();
      cache.insert(it.key(), kanban::TitleCacheEntry{
                                 item.value("title").toString(),
                                 QDateTime::fromMSecsSinceEpoch(item.value("date").toInteger(), QTimeZone::utc())});
    }
    ASSERT_TRUE(kanbantest::onWorker([&] { return kanban::writeTitleCache(accountName, cache); }));
    const KanbanDataPtr kanban = build(entry.value("kanban").toObject());
    fill(*kanban);
    const QJsonValue expected = entry.value("displayTitle");
    EXPECT_EQ(kanban->displayTitle, expected.isNull() ? kanbanText : expected.toString());
  }
}

TEST_F(KanbanRecordsTest, MentionsListMembersPeersAndViewersOnceButNeverTheUser) {
  setMe(34);
  addGroup(801, QStringLiteral("Ops"), {member(QStringLiteral("alice"), 11), member(QStringLiteral("viewer56"), 56)});
  const QJsonArray viewers{member(QStringLiteral("viewer56"), 56), member(QStringLiteral("viewer78"), 78),
                           member(accountName, 34), member(QStringLiteral("bad name"), 91)};
  const KanbanDataPtr group = build({{"roomId", "801"}, {"title", ""}, {"viewer", viewers}});
  fill(*group);
  EXPECT_EQ(group->displayTitle, QStringLiteral("Ops"));
  const QStringList names = accountNames(group->mentionUsers);
  // The group's members as the group lists them, then the viewers that are not yet there.
  EXPECT_EQ(names.count(QStringLiteral("viewer56")), 1);
  EXPECT_TRUE(names.contains(QStringLiteral("alice")));
  EXPECT_EQ(names.last(), QStringLiteral("viewer78"));
  EXPECT_EQ(names.count(QStringLiteral("viewer78")), 1);
  EXPECT_FALSE(names.contains(QStringLiteral("bad name")));

  addContact(QStringLiteral("twelve"), 12, QStringLiteral("Twelve"));
  const KanbanDataPtr oneToOne = build({{"roomId", "12-34"}, {"viewer", viewers}});
  fill(*oneToOne);
  EXPECT_EQ(accountNames(oneToOne->mentionUsers),
            (QStringList{QStringLiteral("twelve"), QStringLiteral("viewer56"), QStringLiteral("viewer78")}));

  // Unknown group: only the viewers other than the user.
  const KanbanDataPtr unknown = build({{"roomId", "802"}, {"viewer", viewers}});
  fill(*unknown);
  EXPECT_EQ(accountNames(unknown->mentionUsers), (QStringList{QStringLiteral("viewer56"), QStringLiteral("viewer78")}));
}

}  // namespace
