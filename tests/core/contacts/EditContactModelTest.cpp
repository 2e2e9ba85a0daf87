// Contact setting requests against the emulator: the targets' forms, what the person-setting and
// favourite requests send, and how replies, refusals and unsendable requests reach the view.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QThread>
#include <memory>

#include "EngineTestSupport.h"
#include "core/contacts/ContactTarget.h"
#include "core/contacts/EditContactModel.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/NotificationCenter.h"

namespace {

// Everything a model reports, and the notices posted while it lives.
struct Reports {
  // Holds the reports in order. A request that runs its course leaves true, then false, and
  // finished() relies on there being two.
  QList<bool> loading;
  QStringList errors;
  int successes = 0;
  int reloads = 0;
  // Once set it stays set until the whole struct is replaced, so a single callback on a wrong
  // thread is enough to show.
  bool offMain = false;
};

// Wires the model's callbacks and the profile reload notice to one Reports record, which the tests
// read after finished(). The record belongs to the fixture and not to the model, so it can still
// be written after a test has destroyed the model.
class EditContactModelTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // here before going on.
    if (HasFatalFailure()) return;
    model = std::make_unique<EditContactModel>();
    model->setDataLoading([this](bool on) {
      noteThread();
      reports.loading.append(on);
    });
    model->setErrorAlert([this](const QString& text) {
      noteThread();
      reports.errors.append(text);
    });
    observer = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kReloadProfileNotification, QVariant(), nullptr, [this](const platform::Notification&) {
          noteThread();
          ++reports.reloads;
        });
  }
  // The observer captures the fixture, so it is removed first; the model follows while the base
  // fixture still stands.
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
    model.reset();
    EngineTest::TearDown();
  }

  // Records the thread instead of failing on the spot; a test that cares checks offMain at the
  // end.
  void noteThread() {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) reports.offMain = true;
  }
  // Captures the fixture alone, so the completion may run after the model is gone.
  EditContactModel::SuccessCompletion success() {
    return [this] {
      noteThread();
      ++reports.successes;
    };
  }
  // Waits until the loading that started has ended.
  bool finished() {
    // The second loading report marks the end. Draining afterwards lets callbacks still queued
    // arrive, so that a count of zero successes or reloads means something.
    return testsupport::spinUntil([&] { return reports.loading.size() >= 2; }, 15000) && testsupport::drain();
  }

  std::unique_ptr<EditContactModel> model;
  Reports reports;
  platform::NotificationCenter::ObserverToken observer;
};

TEST(ContactTargetForms, DictionaryNamesEveryType) {
  struct Case {
    quint64 type;
    std::optional<qint64> id;
    const char* name;
    qint64 sentId;
  };
  // Type 7 is not one of the named types and falls back to "person"; a target without an id is
  // sent with -1.
  const Case cases[] = {
      {ContactTargetTypeBot, 40, "bot", 40},
      {ContactTargetTypeChatroom, 77, "chatroom", 77},
      {ContactTargetTypePerson, 502, "person", 502},
      {ContactTargetTypeSecretbase, 501, "secretbase", 501},
      {7, 9, "person", 9},
      {ContactTargetTypeChatroom, std::nullopt, "chatroom", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContactTarget target;
    target.setContactTargetType(c.type);
    target.setTargetId(c.id);
    // The fallback touches only the name in the dictionary: type 7 still reads back as 7.
    EXPECT_EQ(target.contactTargetType(), c.type);
    EXPECT_EQ(target.toDictionary(),
              (QVariantMap{{"contactType", QString::fromLatin1(c.name)}, {"targetId", QVariant::fromValue(c.sentId)}}));
  }
}

TEST_F(EditContactModelTest, TargetsOfContactsAndGroups) {
  // The hideout case below expects this id. Requiring it to be above zero keeps an absent login
  // from matching by accident.
  const qint64 own = LoginManager::instance().user_id();
  ASSERT_GT(own, 0);
  auto contact = [](const QString& name, std::optional<qint64> userId, std::optional<qint64> businessId) {
    auto c = std::make_shared<Contact>();
    c->accountName = name;
    c->userId = userId;
    c->serverBusinessAccountID = businessId;
    return c;
  };
  struct Case {
    const char* what;
    std::shared_ptr<Contact> contact;
    ContactTarget expected;
  };
  // Most rows carry two ids to show which one wins. For "bob" it is the user id, 502 and not 9;
  // for "@shop" the business id, 4040 and not 3; the hideout uses neither 12 nor 13.
  const Case cases[] = {
      {"person", contact("bob", 502, 9), {ContactTargetTypePerson, 502}},
      {"person without id", contact("carol", std::nullopt, std::nullopt), {ContactTargetTypePerson, std::nullopt}},
      {"bot by business id", contact("@shop", 3, 4040), {ContactTargetTypeBot, 4040}},
      // The hideout carries the account's own id, never one of its own.
      {"hideout", contact("#secretbase_alice", 12, 13), {ContactTargetTypeSecretbase, own}},
      // The bot test comes first.
      {"bot before hideout", contact("@#odd", 3, 88), {ContactTargetTypeBot, 88}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto target = ContactTarget::targetWithContact(c.contact);
    ASSERT_TRUE(target);
    EXPECT_EQ(*target, c.expected);
  }
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 77;
  EXPECT_EQ(ContactTarget::targetWithGroup(group), ContactTarget(ContactTargetTypeChatroom, 77));
  // A null contact or group gives no target at all, not one with a missing id.
  EXPECT_FALSE(ContactTarget::targetWithContact(nullptr));
  EXPECT_FALSE(ContactTarget::targetWithGroup(nullptr));
}

TEST_F(EditContactModelTest, RemarkOnlySaveSendsOnlyTheRemark) {
  // An empty nickname and the unset options mean "leave alone", so they must not turn up in the
  // request.
  model->editContactPersonSetting(QStringLiteral("bob"), QString(), QStringLiteral("from work"), std::nullopt,
                                  std::nullopt, std::nullopt, success());
  ASSERT_TRUE(finished());
  EXPECT_EQ(reports.loading, (QList<bool>{true, false}));
  EXPECT_TRUE(reports.errors.isEmpty());
  EXPECT_EQ(reports.successes, 1);
  EXPECT_EQ(reports.reloads, 1);
  EXPECT_FALSE(reports.offMain);

  const QJsonObject request = emulator->lastRequest(QStringLiteral("/brisvane/v2/user/contact/person/setting"));
  EXPECT_EQ(request.value("method").toString(), QStringLiteral("PUT"));
  // Compares the whole form, so an extra key for an unset option would fail as well.
  EXPECT_EQ(request.value("form").toObject(),
            (QJsonObject{
                {"token", tokenOf("alice")}, {"user_name", "alice"}, {"targetName", "bob"}, {"remark", "from work"}}));
  // Looks at what the emulator stored, under the account and then the contact: the remark alone.
  const QJsonObject settings = emulator->control("contacts.state").toObject().value("settings").toObject();
  EXPECT_EQ(settings.value("alice").toObject().value("bob").toObject(), (QJsonObject{{"remark", "from work"}}));
}

TEST_F(EditContactModelTest, FavouriteSendsEachTargetWithTheFlag) {
  // The second target has no id, to show the -1 in the JSON. The flag is false so that a dropped
  // flag cannot pass for the value sent.
  const QList<ContactTarget> targets{{ContactTargetTypePerson, 502}, {ContactTargetTypeSecretbase, std::nullopt}};
  model->changeFavoriteContacts(targets, false, success());
  ASSERT_TRUE(finished());
  EXPECT_EQ(reports.successes, 1);
  EXPECT_EQ(reports.reloads, 1);
  EXPECT_TRUE(reports.errors.isEmpty());
  // Found by the start of the path; the check below then pins the rest, including the account's
  // own id.
  const QJsonObject request = emulator->lastRequest(QStringLiteral("/brisvane/v1/user/"));
  EXPECT_EQ(request.value("path").toString(),
            QStringLiteral("/brisvane/v1/user/%1/contact/favorite").arg(LoginManager::instance().user_id()));
  // The flag is repeated inside each target, and the targets keep the order they were given in.
  EXPECT_EQ(request.value("json").toObject().value("targets").toArray(),
            (QJsonArray{QJsonObject{{"contactType", "person"}, {"targetId", 502}, {"isFavorite", false}},
                        QJsonObject{{"contactType", "secretbase"}, {"targetId", -1}, {"isFavorite", false}}}));
}

TEST_F(EditContactModelTest, RefusalsAreShownAndNothingSucceeds) {
  const QString setting = QStringLiteral("/brisvane/v2/user/contact/person/setting");
  const QString unknown = BundleEx::localizedStringForKey(QStringLiteral("msg_unknown_error"));
  struct Case {
    const char* what;
    QJsonObject script;
    QString shown;  // null: nothing shown
  };
  // Status 803 has its own text and any other refusal shows the unknown error with its number, as
  // in " (4)". A reply without a status fails silently. With HTTP 500 the transport status wins:
  // the 0 in the body is ignored and " (500)" is shown.
  const Case cases[] = {
      {"limit exceeded",
       {{"json", QJsonObject{{"status", 803}}}},
       BundleEx::localizedStringForKey(QStringLiteral("limit exceeded"))},
      {"other status", {{"json", QJsonObject{{"status", 4}}}}, unknown + QStringLiteral(" (4)")},
      {"no status", {{"json", QJsonObject{{"message", "?"}}}}, QString()},
      {"server failure", {{"status", 500}, {"json", QJsonObject{{"status", 0}}}}, unknown + QStringLiteral(" (500)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // finished() counts loading reports from zero; with those of the previous case left in, it
    // would return before this request had ended.
    reports = {};
    QJsonObject script = c.script;
    script.insert("path", setting);
    // The reply has to be scripted before the call that will receive it.
    emulator->respond(script);
    model->editContactPersonSetting(QStringLiteral("bob"), QStringLiteral("Bobby"), QString(), std::nullopt,
                                    std::nullopt, std::nullopt, success());
    ASSERT_TRUE(finished());
    EXPECT_EQ(reports.loading, (QList<bool>{true, false}));
    EXPECT_EQ(reports.successes, 0);
    EXPECT_EQ(reports.reloads, 0);
    // A null text stands for no error at all, so the list must be empty and not hold an empty
    // string.
    EXPECT_EQ(reports.errors, c.shown.isNull() ? QStringList() : QStringList{c.shown});
  }
}

TEST_F(EditContactModelTest, UnsendableRequestsEndAtOnceWithAnError) {
  const QString unknown = BundleEx::localizedStringForKey(QStringLiteral("msg_unknown_error"));
  // An empty target list, a missing flag and an empty name. They are kept as functions so that
  // each runs only after the reports have been cleared.
  const std::function<void()> calls[] = {
      [&] { model->changeFavoriteContacts({}, true, success()); },
      [&] {
        model->changeFavoriteContacts({{ContactTargetTypePerson, 502}}, std::nullopt, success());
      },
      [&] {
        model->editContactPersonSetting(QString(), QStringLiteral("x"), QString(), std::nullopt, std::nullopt,
                                        std::nullopt, success());
      },
  };
  int index = 0;
  for (const auto& call : calls) {
    SCOPED_TRACE(index++);
    reports = {};
    call();
    ASSERT_TRUE(finished());
    // Loading is switched on and off again even though no request goes out, so a view that waits
    // for the end is not left hanging.
    EXPECT_EQ(reports.loading, (QList<bool>{true, false}));
    EXPECT_EQ(reports.errors, QStringList{unknown});
    EXPECT_EQ(reports.successes, 0);
  }
  // Checked once after all the calls; the short prefix covers both the favourite and the setting
  // paths.
  EXPECT_TRUE(emulator->requests(QStringLiteral("/brisvane/")).isEmpty());
}

TEST_F(EditContactModelTest, ReplyAfterTheModelIsGoneStillCompletes) {
  // The delay leaves 300 ms between the request's arrival and its reply, in which the model can be
  // destroyed.
  emulator->respond(
      {{"path", "/brisvane/v2/user/contact/person/setting"}, {"delayMs", 300}, {"json", QJsonObject{{"status", 1}}}});
  model->editContactPersonSetting(QStringLiteral("bob"), QStringLiteral("Bobby"), QString(), std::nullopt, std::nullopt,
                                  std::nullopt, success());
  // Destroying the model before the request has arrived would test a different case, so the
  // arrival is awaited first.
  ASSERT_TRUE(emulator->waitForRequests(QStringLiteral("/brisvane/v2/user/contact/person/setting"), 1));
  // The loading report reaches the owner through the main queue; on a busy machine it may not have
  // arrived when the request did.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !reports.loading.isEmpty(); }));
  model.reset();
  // The reload notice does not need the model, which makes it the signal that the reply has been
  // handled.
  ASSERT_TRUE(testsupport::spinUntil([&] { return reports.reloads == 1; }, 15000));
  EXPECT_EQ(reports.successes, 1);
  // Only the loading that started before the model went was reported.
  EXPECT_EQ(reports.loading, (QList<bool>{true}));
  EXPECT_TRUE(reports.errors.isEmpty());
}

}  // namespace
