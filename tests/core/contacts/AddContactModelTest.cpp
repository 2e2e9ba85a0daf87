// Finding accounts and adding them on the service emulator: the searches and their answers, the
// captcha and hCaptcha retries, the add and what it writes, and the waiting-time texts.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "core/contacts/AddContactModel.h"
#include "core/contacts/ContactChecks.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"

namespace {

// Both paths serve twice: to script the emulator's reply and to read back what the model sent, so
// the two cannot drift apart.
const QString kSearchPath = QStringLiteral("/api/v4/contact/search");
const QString kInvitePath = QStringLiteral("/api/v4/contact/invite");

// Looks an expected text up by its key, so the cases below compare with the current translation
// and need not spell it out.
QString L(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// What one search reported. The count separates a search still waiting (0 calls) from one that
// ended without a result, since `found` is false in both.
struct SearchOutcome {
  int calls = 0;
  bool found = false;
  QVariantMap record;
  QString text;
};

// Keeps a list of completions because one add can complete twice: an hCaptcha demand ends it with
// false, and the solved page then ends it again with true.
struct AddOutcome {
  QList<std::pair<bool, QString>> calls;
};

class AddContactModelTest : public enginetest::EngineTest {
 protected:
  // The order matters. The runner is shared state and may hold a lambda that refers to a finished
  // test's locals, so it is cleared first. The model goes next, while the engine it was used with
  // is still up, and the base class takes that down last.
  void TearDown() override {
    contacthcaptcha::setRunner({});
    model.reset();
    enginetest::EngineTest::TearDown();
  }
  // Searches by ID and waits for the completion.
  SearchOutcome search(const QString& key) {
    SearchOutcome outcome;
    model->searchNormalAccount(key, 1, QString(), [&](bool found, const QVariantMap& record, const QString& text) {
      ++outcome.calls;
      outcome.found = found;
      outcome.record = record;
      outcome.text = text;
    });
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a timeout
    // the caller gets the default outcome: no calls, not found, empty text.
    EXPECT_TRUE(testsupport::spinUntil([&] { return outcome.calls > 0; }));
    return outcome;
  }
  // The HTTP status stays 200; the result the model has to interpret is the "status" inside the
  // JSON body.
  void scriptSearch(const QJsonObject& reply) {
    emulator->respond({{"method", "GET"}, {"path", kSearchPath}, {"status", 200}, {"json", reply}});
  }
  // Reads the row by name again on each call, so a check sees what was stored rather than an
  // object held from before. It can be null while no row exists, hence the pointer tests inside
  // the waits.
  static ContactPtr stored(const QString& name) { return Contact::readByAccountName(name); }

  // Built with the fixture, so it exists before SetUp runs; gtest makes a new fixture, and with it
  // a new model, for each test.
  std::unique_ptr<AddContactModel> model = std::make_unique<AddContactModel>();
};

TEST_F(AddContactModelTest, AnAccountFoundByItsIdBecomesARecordAndTheServicesOtherAnswersTheirTexts) {
  // Nothing is scripted yet, so this answer comes from the emulator's own accounts.
  const SearchOutcome bob = search(QStringLiteral("bob"));
  ASSERT_TRUE(bob.found) << bob.text.toStdString();
  EXPECT_EQ(bob.record.value(AddContactModel::kAccountName).toString(), QStringLiteral("bob"));
  EXPECT_TRUE(bob.record.contains(AddContactModel::kUserId));
  EXPECT_FALSE(bob.record.contains(AddContactModel::kCustomId)) << "an empty custom id is left out";
  EXPECT_EQ(emulator->lastRequest(kSearchPath).value("query").toObject().value("type").toString(), "username");

  struct Case {
    const char* what;
    QJsonObject reply;
    QString text;
  };
  // The placeholder is %@, which QString::arg does not know, and replace() edits in place, so each
  // case fills in a copy.
  const QString tooOften = L("Attempts too often, please try again after %@.");
  // The ttl is in milliseconds: 90000 is 90 s, which reads as one minute. 999 gives the default
  // text, the one for exactly 0, although 0.5 s would read as "0 seconds"; the fraction is
  // therefore dropped before the text is made.
  const std::vector<Case> cases = {
      {"nobody", {{"status", 4}}, L("msg_not_found")},
      {"a result of another kind",
       {{"status", 1}, {"data", QJsonObject{{"type", 2}, {"userName", "x"}}}},
       L("msg_not_found")},
      {"status 1 without data", {{"status", 1}}, L("msg_not_found")},
      {"a 90 s wait",
       {{"status", 411}, {"ttl", 90000}},
       QString(tooOften).replace("%@", AddContactModel::convertTimerStringByTimeInterval(90))},
      {"a wait under a second", {{"status", 411}, {"ttl", 999}}, QString(tooOften).replace("%@", L("msg_default"))},
      {"a limit without a wait", {{"status", 411}}, L("Maximum search limit exceeded. Please try again later.")},
      {"the daily limit", {{"status", 406}}, L("Maximum search limit exceeded. Please try again later.")},
  };
  // One model runs through all the cases, so this also shows that an answer naming a limit or a
  // wait does not block the next search.
  for (const Case& c : cases) {
    scriptSearch(c.reply);
    const SearchOutcome outcome = search(QStringLiteral("someone"));
    EXPECT_FALSE(outcome.found) << c.what;
    EXPECT_EQ(outcome.text, c.text) << c.what;
  }
  // A user id sent as text is left out; a custom id is kept.
  scriptSearch({{"status", 1},
                {"data", QJsonObject{{"type", 4}, {"userName", "carol"}, {"userId", "12"}, {"customId", "c-1"}}}});
  // Type 4 is accepted as an account here, where the type 2 result above counted as not found.
  const SearchOutcome carol = search(QStringLiteral("carol"));
  ASSERT_TRUE(carol.found);
  EXPECT_FALSE(carol.record.contains(AddContactModel::kUserId));
  EXPECT_EQ(carol.record.value(AddContactModel::kCustomId).toString(), QStringLiteral("c-1"));
}

TEST_F(AddContactModelTest, ASearchAskedForACaptchaCompletesOnlyOnceItsAnswerIsTaken) {
  // With a captcha set, a search that brings no answer is met with a demand for one.
  emulator->control("contacts.setCaptcha", {{"id", "first"}, {"code", "0000"}});
  int shown = 0;
  QString captchaId;
  QImage picture;
  model->showSearchVerifyCaptch = [&](const QImage& image, const QString& key, int type, const QString& id) {
    ++shown;
    EXPECT_EQ(key, QStringLiteral("bob"));
    EXPECT_EQ(type, AddContactModel::kRequestId);
    captchaId = id;
    picture = image;
  };
  SearchOutcome outcome;
  // Not done through search(), which would wait for a completion that cannot come before the
  // captcha is answered.
  model->searchNormalAccount(QStringLiteral("bob"), 1, QString(),
                             [&](bool found, const QVariantMap& record, const QString&) {
                               ++outcome.calls;
                               outcome.found = found;
                               outcome.record = record;
                             });
  ASSERT_TRUE(testsupport::spinUntil([&] { return shown == 1; }));
  EXPECT_FALSE(captchaId.isEmpty());
  EXPECT_FALSE(picture.isNull());
  EXPECT_EQ(outcome.calls, 0) << "the search waits for the answer";
  EXPECT_TRUE(model->waitingForSearchCaptcha());

  // The service now expects the fetched captcha's answer.
  emulator->control("contacts.setCaptcha", {{"id", captchaId}, {"code", "4321"}});
  // No completion is passed here: the model has kept the one given to searchNormalAccount and
  // calls it when the repeated search succeeds.
  model->reCaptchDoneSearch(QStringLiteral("bob"), AddContactModel::kRequestId, captchaId, QStringLiteral("4321"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return outcome.calls == 1; }));
  EXPECT_TRUE(outcome.found);
  EXPECT_FALSE(model->waitingForSearchCaptcha());
  const QJsonObject query = emulator->lastRequest(kSearchPath).value("query").toObject();
  EXPECT_EQ(query.value("captchaId").toString(), captchaId);
  EXPECT_EQ(query.value("captchaCode").toString(), QStringLiteral("4321"));
}

TEST_F(AddContactModelTest, AnAddWritesTheRowOnlyOnceItSucceededAndNeverClearsTheFavourite) {
  // bob is a favourite stranger here (known from a group, say), shown under another name.
  auto known = std::make_shared<Contact>();
  known->accountName = QStringLiteral("bob");
  known->displayName = QStringLiteral("Bobby");
  known->favorite = true;
  ASSERT_TRUE(known->create());
  // The name differs from the stored "Bobby", so a row written before the service agreed would
  // show.
  const QVariantMap record{{AddContactModel::kAccountName, "bob"}, {AddContactModel::kDisplayName, "Bob B."}};

  // Refused: nothing about the row changed.
  emulator->respond(
      {{"method", "POST"}, {"path", kInvitePath}, {"status", 200}, {"json", QJsonObject{{"status", 800}}}});
  AddOutcome refused;
  model->addContactWithResultInfo(record, 3, {}, {}, {}, [&](bool ok, const QString& text) {
    refused.calls.append({ok, text});
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return refused.calls.size() == 1; }));
  EXPECT_FALSE(refused.calls.first().first);
  EXPECT_EQ(refused.calls.first().second, LoginManager::getErrorMsgFromState(800));
  ContactPtr row = stored(QStringLiteral("bob"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->displayName, QStringLiteral("Bobby"));
  EXPECT_TRUE(row->favorite);
  EXPECT_FALSE(row->isFriend);

  // Accepted: a friend and a new friend, still a favourite; the invitation names how bob was found.
  AddOutcome added;
  // The scripted refusal was used up by the first add, so the same call now gets the emulator's
  // own answer.
  model->addContactWithResultInfo(record, 3, {}, {}, {}, [&](bool ok, const QString& text) {
    added.calls.append({ok, text});
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return added.calls.size() == 1; }));
  EXPECT_TRUE(added.calls.first().first);
  // The completion is not taken as proof that the row can be read already, so the row is polled
  // for separately.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    const ContactPtr now = stored(QStringLiteral("bob"));
    return now && now->isFriend;
  }));
  row = stored(QStringLiteral("bob"));
  EXPECT_TRUE(row->isNewFriend);
  EXPECT_TRUE(row->favorite);
  EXPECT_TRUE(row->confirmDate);
  const QJsonObject invitation = emulator->lastRequest(kInvitePath).value("json").toObject();
  EXPECT_EQ(invitation.value("targetName").toString(), QStringLiteral("bob"));
  // The source number 3 passed to the add goes out as this word.
  EXPECT_EQ(invitation.value("from").toString(), QStringLiteral("searchid"));
  EXPECT_FALSE(invitation.contains("captchaId"));
}

TEST_F(AddContactModelTest, AStrangerGetsARowAndARecordWithoutANameSendsNothing) {
  AddOutcome none;
  model->addContactWithResultInfo({{AddContactModel::kDisplayName, "x"}}, 3, {}, {}, {},
                                  [&](bool ok, const QString& text) {
                                    none.calls.append({ok, text});
                                  });
  // Checked without waiting: with no account name the completion runs before the call returns.
  ASSERT_EQ(none.calls.size(), 1);
  EXPECT_FALSE(none.calls.first().first);
  EXPECT_TRUE(none.calls.first().second.isNull());
  EXPECT_TRUE(emulator->requests(kInvitePath).isEmpty());

  // The account is created first so that the invitation has someone to reach.
  emulator->addAccount(QStringLiteral("dora"), QStringLiteral("dora-token"), 905);
  AddOutcome added;
  model->addContactWithResultInfo({{AddContactModel::kAccountName, "dora"}, {AddContactModel::kPhoto, "p-9"}}, 9, {},
                                  {}, {}, [&](bool ok, const QString& text) {
                                    added.calls.append({ok, text});
                                  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return added.calls.size() == 1; }));
  EXPECT_TRUE(added.calls.first().first);
  ASSERT_TRUE(testsupport::spinUntil([&] {
    const ContactPtr row = stored(QStringLiteral("dora"));
    return row && row->isFriend;
  }));
  // The photo key of the search record is carried into the new row.
  EXPECT_EQ(stored(QStringLiteral("dora"))->photoKey, QStringLiteral("p-9"));
  EXPECT_FALSE(stored(QStringLiteral("dora"))->favorite);
}

TEST_F(AddContactModelTest, AnHCaptchaAnswerEndsTheWaitAtOnceAndTheSolvedPageAddsAgain) {
  std::function<void(const QString&)> solve;
  // Stands in for the captcha page. It stores the callback instead of calling it, so the test can
  // look at the first completion before the page is solved.
  contacthcaptcha::setRunner([&](contacthcaptcha::Solved solved) { solve = std::move(solved); });
  emulator->respond(
      {{"method", "POST"}, {"path", kInvitePath}, {"status", 200}, {"json", QJsonObject{{"status", 16}}}});
  AddOutcome outcome;
  model->addContactWithResultInfo({{AddContactModel::kAccountName, "bob"}}, 8, {}, {}, {},
                                  [&](bool ok, const QString& text) {
                                    outcome.calls.append({ok, text});
                                  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return outcome.calls.size() == 1; }));
  EXPECT_FALSE(outcome.calls.first().first);
  EXPECT_TRUE(outcome.calls.first().second.isNull()) << "nothing to tell: the page takes over";
  // Calling an empty std::function throws, so the test stops here if the runner was never started.
  ASSERT_TRUE(solve);
  // Solving sends the invitation again with the token and reports through the same completion,
  // which makes the second call.
  solve(QStringLiteral("solved-token"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return outcome.calls.size() == 2; }));
  EXPECT_TRUE(outcome.calls.last().first);
  const QJsonObject again = emulator->lastRequest(kInvitePath).value("json").toObject();
  EXPECT_EQ(again.value("hCaptchaResponse").toString(), QStringLiteral("solved-token"));
  EXPECT_FALSE(again.contains("captchaId"));
}

// Each span is cut down to whole units, never rounded up, and the remainder is not mentioned.
TEST_F(AddContactModelTest, WaitingTimesNameOnlyTheLargestUnit) {
  // English: the singular for exactly one of the unit.
  const auto unit = [](int n, const char* key, bool plural) {
    // The words are written out, not looked up, so this test holds for the English texts.
    const QHash<QString, QString> words = {{"msg_time_unit_sec", "second"},
                                           {"msg_time_unit_min", "minute"},
                                           {"msg_time_unit_hour", "hour"},
                                           {"msg_time_unit_day", "day"}};
    return QStringLiteral("%1 %2%3").arg(n).arg(words.value(QString::fromLatin1(key)),
                                                plural ? QStringLiteral("s") : QString());
  };
  // Most values sit on either side of a change of unit. 7199 / 3600 is 1.99, so one hour; 86399 s
  // is one short of a day, so 23 hours. 1261439999 s is one short of 14600 days and gives 14599,
  // while the full 14600 days switch to a fixed text. Exactly 0 has its own text, but 0.5 already
  // counts in seconds.
  const std::vector<std::pair<double, QString>> cases = {
      {0, L("msg_default")},
      {0.5, unit(0, "msg_time_unit_sec", true)},
      {1.5, unit(1, "msg_time_unit_sec", false)},  // one whole second
      {1, unit(1, "msg_time_unit_sec", false)},
      {59.9, unit(59, "msg_time_unit_sec", true)},
      {60, unit(1, "msg_time_unit_min", false)},
      {119, unit(1, "msg_time_unit_min", false)},
      {120, unit(2, "msg_time_unit_min", true)},
      {3600, unit(1, "msg_time_unit_hour", false)},
      {7199, unit(1, "msg_time_unit_hour", false)},
      {86399, unit(23, "msg_time_unit_hour", true)},
      {86400, unit(1, "msg_time_unit_day", false)},
      {172799, unit(1, "msg_time_unit_day", false)},
      {1261439999, unit(14599, "msg_time_unit_day", true)},
      {1261440000, L("msg_do_not_delete")},
  };
  for (const auto& [seconds, text] : cases)
    EXPECT_EQ(AddContactModel::convertTimerStringByTimeInterval(seconds), text) << seconds;
}

}  // namespace
