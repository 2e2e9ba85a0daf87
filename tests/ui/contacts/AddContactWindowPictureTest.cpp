// Pictures of QR codes given to the add-contact window against the service emulator: pasted into
// the ID field, dropped on the window or chosen with the code button, a person's code opens the
// contact card a clicked code opens in a chat; pictures without a usable code say why.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>

#include "AddContactWindowTestSupport.h"
#include "OpenAlerts.h"
#include "core/contacts/QRCodeManager.h"
#include "core/foundation/BundleEx.h"
#include "ui/cells/MessageLinks.h"
#include "ui/chat/QRCodeLinks.h"
#include "ui/contacts/profile/ContactProfileOpener.h"
#include "ui/contacts/profile/EditContactViewController.h"
#include "ui/foundation/CursorButton.h"

namespace {

using addcontacttest::AddContactWindowTest;

QString L(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

QByteArray png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The picture of the service's code for a QR-code token.
QImage codeOf(const QString& token, int size = 300) {
  return QRCodeManager::createQRCodeImageWithType(kQRCodeTypeJoinGroup, QJsonObject{{"qrCodeToken", token}}, size);
}

class AddContactWindowPictureTest : public AddContactWindowTest {
 protected:
  void SetUp() override {
    AddContactWindowTest::SetUp();
    if (HasFatalFailure()) return;
    links::setLinkOpenerForTesting([this](const QUrl& url) { opened.append(url); });
  }
  void TearDown() override {
    testsupport::closeAlerts();
    if (opener.viewController()) {
      if (auto* card = contactprofile::openWindow(opener.viewController())) card->close();
    }
    links::setLinkOpenerForTesting({});
    QApplication::clipboard()->clear();
    AddContactWindowTest::TearDown();
  }
  // The alert the window has up once it shows one.
  static QString alertOf(AddContactViewController* view) {
    testsupport::spinUntil([view] { return !testsupport::confirmText(view).isEmpty(); }, 15000);
    return testsupport::confirmText(view);
  }
  static void drop(QWidget* target, QMimeData* mime, bool* entered = nullptr) {
    const QPoint middle = target->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (entered) *entered = enter.isAccepted();
    if (!enter.isAccepted()) return;
    QDropEvent dropped(QPointF(middle), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
  }

  QList<QUrl> opened;
};

TEST_F(AddContactWindowPictureTest, APastedPictureOfAPersonsCodeOpensTheirContactCardAsAClickedCodeDoes) {
  emulator->control(
      "profile.addQrToken",
      {{"token", "person-1"},
       {"data", QJsonObject{{"type", 0}, {"userName", "carol"}, {"nickName", "Carol C"}, {"userId", 88}}}});
  AddContactViewController* view = open();
  ASSERT_TRUE(view);
  snapshot(QStringLiteral("add_contact_qrcode_button"));
  // A picture on the clipboard, as a screenshot tool leaves it: no text, only the picture.
  QApplication::clipboard()->setImage(codeOf(QStringLiteral("person-1")));
  view->emailTextField()->setFocus();
  QTest::keyClick(view->emailTextField(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(view->emailTextField()->text().isEmpty()) << "the picture is no text";

  CustomTittleWindowController* card = nullptr;
  ASSERT_TRUE(testsupport::spinUntil([&] { return (card = contactprofile::openWindow(view)) != nullptr; }, 15000));
  auto* profile = qobject_cast<EditContactViewController*>(card->contentViewController());
  ASSERT_TRUE(profile);
  ASSERT_TRUE(profile->selectContact());
  EXPECT_EQ(profile->selectContact()->accountName, QStringLiteral("carol"));
  EXPECT_EQ(profile->selectContact()->displayName, QStringLiteral("Carol C"));
  EXPECT_EQ(profile->reason, chatlinks::kContactInfoReasonQRCode) << "an add from here says it came from a code";
  EXPECT_FALSE(Contact::readByAccountName(QStringLiteral("carol"))) << "shown, not stored";
  EXPECT_EQ(emulator->requests("/brisvane/qrcode/info").size(), 1);
  EXPECT_TRUE(opened.isEmpty());
  testsupport::spinUntil([] { return false; }, 50);
  testsupport::saveSnapshot(card, QStringLiteral("add_contact_qrcode_person_card"));

  // A text on the clipboard is pasted as text.
  QApplication::clipboard()->setText(QStringLiteral("bob"));
  QTest::keyClick(view->emailTextField(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(view->emailTextField()->text(), QStringLiteral("bob"));
}

TEST_F(AddContactWindowPictureTest, PicturesWithoutAUsableCodeSayWhyAndDropsOfTextAreRefused) {
  AddContactViewController* view = open();
  ASSERT_TRUE(view);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QImage plain(480, 320, QImage::Format_RGB32);
  plain.fill(QColor(90, 140, 200));
  const QString plainPath = dir.filePath(QStringLiteral("holiday.png"));
  ASSERT_TRUE(plain.save(plainPath));
  QString chosen;
  view->choosePictureFile = [&] { return chosen; };

  // Cancelling the file panel does nothing.
  QTest::mouseClick(view->qrCodePictureButton(), Qt::LeftButton);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(testsupport::confirmText(view).isEmpty());

  chosen = plainPath;
  QTest::mouseClick(view->qrCodePictureButton(), Qt::LeftButton);
  EXPECT_EQ(alertOf(view), L("msg_qrcode_not_found"));
  testsupport::spinUntil([] { return false; }, 50);
  testsupport::saveSnapshot(view->alertWindowController(), QStringLiteral("add_contact_qrcode_not_found"));
  testsupport::closeAlerts();
  ASSERT_TRUE(testsupport::spinUntil([&] { return testsupport::confirmText(view).isEmpty(); }));

  struct Case {
    const char* name;
    QImage picture;
    QString text;
  };
  // A code of no link, a code of a link of another site the link path refuses (http), and a code
  // of the service whose token it does not know: nothing opens and the window says so.
  const Case cases[] = {
      {"plain text", QRCodeManager::createQRCodeImageWithString(QStringLiteral("just some words"), 260), {}},
      {"a refused link", QRCodeManager::createQRCodeImageWithString(QStringLiteral("ftp://example.com/a"), 260), {}},
      {"an unknown token", codeOf(QStringLiteral("no-such-token")), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), png(c.picture));
    bool entered = false;
    drop(view, mime, &entered);
    EXPECT_TRUE(entered);
    EXPECT_EQ(alertOf(view), L("msg_qrcode_not_usable"));
    testsupport::closeAlerts();
    ASSERT_TRUE(testsupport::spinUntil([&] { return testsupport::confirmText(view).isEmpty(); }));
    delete mime;
  }
  EXPECT_TRUE(opened.isEmpty());

  // A file that is no picture.
  const QString notes = dir.filePath(QStringLiteral("notes.txt"));
  QFile file(notes);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(notes)});
  drop(view, &files);
  EXPECT_EQ(alertOf(view), L("msg_qrcode_not_picture"));
  testsupport::closeAlerts();

  // A drag of text is not taken.
  QMimeData text;
  text.setText(QStringLiteral("hello"));
  bool entered = true;
  drop(view, &text, &entered);
  EXPECT_FALSE(entered);
  EXPECT_FALSE(view->dropOverlay()->isVisible());
}

TEST_F(AddContactWindowPictureTest, AWebLinkInACodeOpensAsAClickedLinkWould) {
  AddContactViewController* view = open();
  ASSERT_TRUE(view);
  QApplication::clipboard()->setImage(
      QRCodeManager::createQRCodeImageWithString(QStringLiteral("https://example.com/menu"), 260));
  // Pasted where no field has the focus: the window's own paste.
  view->qrCodePictureButton()->setFocus();
  QTest::keyClick(view->qrCodePictureButton(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !opened.isEmpty(); }, 15000));
  EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/menu"))});
  EXPECT_TRUE(testsupport::confirmText(view).isEmpty());
}

}  // namespace
