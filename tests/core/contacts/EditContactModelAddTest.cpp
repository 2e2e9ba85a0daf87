// Adding the contact of a profile on the service emulator: a person's invitation with the reason,
// a bot added at once, the captcha answer's retry, and the texts of refusals.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "core/contacts/ContactChecks.h"
#include "core/contacts/EditContactModel.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"

namespace {

// The tests call addContact on a model wired to the emulator and judge it by the requests that
// arrive, the completion count and the error texts. Persons go through this path, while a bot must
// leave it untouched and use another. Replies come asynchronously, so each step spins until the
// expected count is reached before it looks at the requests.
const QString kInvitePath = QStringLiteral("/api/v4/contact/invite");

class EditContactModelAddTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    enginetest::EngineTest::SetUp();
    model = std::make_unique<EditContactModel>();
    model->setErrorAlert([this](const QString& text) { errors << text; });
  }
  // Undoes SetUp in reverse: the model goes while the base fixture still stands. The captcha
  // runner is set outside the model, so it is cleared separately and cannot carry over to another
  // test.
  void TearDown() override {
    contacthcaptcha::setRunner({});
    model.reset();
    enginetest::EngineTest::TearDown();
  }
  std::unique_ptr<EditContactModel> model;
  QStringList errors;
};

TEST_F(EditContactModelAddTest, APersonIsInvitedWithTheReasonAndTheProfileReloadsOnSuccess) {
  int reloads = 0;
  // The observer writes to a local variable, so the token is kept to remove it before the test
  // returns.
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kReloadProfileNotification, {}, nullptr, [&](const platform::Notification&) { ++reloads; });
  int succeeded = 0;
  model->addContact(QStringLiteral("bob"), 1, 4, {}, {}, {}, [&] { ++succeeded; });
  // Waits for both counts, so the test does not depend on whether the completion or the notice
  // comes first.
  ASSERT_TRUE(testsupport::spinUntil([&] { return succeeded == 1 && reloads == 1; }));
  const QJsonObject invitation = emulator->lastRequest(kInvitePath).value("json").toObject();
  EXPECT_EQ(invitation.value("targetName").toString(), QStringLiteral("bob"));
  // The reason travels as a word: the 4 passed above arrives as "contactinfo".
  EXPECT_EQ(invitation.value("from").toString(), QStringLiteral("contactinfo"));
  platform::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(EditContactModelAddTest, ACaptchaAnswerRetriesWithTheKeptCompletionAndRefusalsAreTold) {
  emulator->control("contacts.setCaptcha", {{"id", "needed"}, {"code", "1"}});
  QString captchaId;
  // The callback gets back the name, reason and type of the call, which is what the retry has to
  // repeat. The id it stores also serves as the signal the test waits for.
  model->showAddContactVerifyCaptch = [&](const QImage& image, const QString& name, qint64 reason, int type,
                                          const QString& id) {
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(name, QStringLiteral("bob"));
    EXPECT_EQ(reason, 5);
    EXPECT_EQ(type, 1);
    captchaId = id;
  };
  int succeeded = 0;
  model->addContact(QStringLiteral("bob"), 1, 5, {}, {}, {}, [&] { ++succeeded; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return !captchaId.isEmpty(); }));
  EXPECT_TRUE(model->waitingForAddCaptcha());
  EXPECT_EQ(succeeded, 0);
  // Makes the emulator expect code 9 for the very id it handed out, so the retry below matches.
  emulator->control("contacts.setCaptcha", {{"id", captchaId}, {"code", "9"}});
  // No completion is passed here, so the count can reach 1 only through the one kept from
  // addContact.
  model->reAddContactWithTargetName(QStringLiteral("bob"), 1, 5, captchaId, QStringLiteral("9"), {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return succeeded == 1; }));
  EXPECT_FALSE(model->waitingForAddCaptcha());

  // 803 has its own text; a missing name ends at once.
  emulator->control("contacts.setCaptcha", QJsonObject());
  // The refusal sits in the body: HTTP 200 with status 803, so the model has to read the JSON to
  // notice it.
  emulator->respond(
      {{"method", "POST"}, {"path", kInvitePath}, {"status", 200}, {"json", QJsonObject{{"status", 803}}}});
  model->addContact(QStringLiteral("bob"), 1, 5, {}, {}, {}, [&] { ++succeeded; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }));
  EXPECT_EQ(errors.last(), foundation::localized(QStringLiteral("limit exceeded")));
  // Counted before the call without a name; the same count afterwards shows that nothing was sent
  // for it.
  const int sent = emulator->requests(kInvitePath).size();
  model->addContact(QString(), 1, 5, {}, {}, {}, [&] { ++succeeded; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return errors.size() == 2; }));
  EXPECT_EQ(emulator->requests(kInvitePath).size(), sent);
  // Still the 1 from the captcha retry: neither the refusal nor the missing name ran its
  // completion.
  EXPECT_EQ(succeeded, 1);
}

TEST_F(EditContactModelAddTest, ABotIsAddedAtOnceWithoutChecks) {
  int succeeded = 0;
  // Type 0 takes the bot route, where the persons above pass 1. The leading @ is dropped on the
  // way: "@weatherbot" is sent as "weatherbot".
  model->addContact(QStringLiteral("@weatherbot"), 0, 4, QStringLiteral("x"), QStringLiteral("y"), {},
                    [&] { ++succeeded; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return succeeded == 1; }));
  EXPECT_TRUE(emulator->requests(kInvitePath).isEmpty());
  const QJsonObject added = emulator->lastRequest(QStringLiteral("/brisvane/user/")).value("json").toObject();
  // The default of -1 keeps a missing type from passing as 0.
  EXPECT_EQ(added.value("type").toInt(-1), 0);
  EXPECT_EQ(added.value("targets").toArray().first().toObject().value("userName").toString(),
            QStringLiteral("weatherbot"));
}

}  // namespace
