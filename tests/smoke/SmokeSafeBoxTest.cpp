// The safe box in the real program, on alice's two computers. Her phone left a backup of her
// safe-box key on the service under a sync password (the emulator's control file holds it before
// she signs in). bob sends her a text, a photo and a file from his computer
// (scripts/demo-send.sh). In his chat she keeps the text with "Add to Safe Box" from its menu,
// which first asks for the sync password, and then the photo, which does not; the tab bar's Keep
// button shows both in the safe-box window, the photo with its picture, and bob's file goes in
// from the window's add button. The service holds three keeps whose "msg" is encrypted with her
// key, the photo and the file with their archives. Her second computer (run.sh --profile) asks
// for the password at its Keep button and lists the same three, their files fetched from the
// service; she deletes one there, and the first computer drops it at its next Keep press. A
// second case kills the client while the service holds a keep's upload: after the restart the
// item is still there and reaches the service once.
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "SmokeBubbles.h"
#include "SmokeFixture.h"
#include "SmokeSend.h"
#include "core/crypto/Digest.h"
#include "core/crypto/HashKey.h"
#include "core/foundation/MiscUtil.h"

namespace {

constexpr int kText = 0;
constexpr int kPhoto = 2;
constexpr int kFile = 8;
// alice's user id among the demo accounts.
const QString kAliceId = QStringLiteral("9101");
const QString kSyncPassword = QStringLiteral("Harbour lights 1987");
// The safe-box key her phone made, and its id.
const QString kSafeBoxKey = QStringLiteral("9e2c41f07a5b3d68c1e0f29a4b7d3c5e8f1a0b2c3d4e5f60718293a4b5c6d7e8");
constexpr qint64 kKeyId = 314;
const QString kKeptText = QStringLiteral("The boat key is under the blue pot");
const QString kFileName = QStringLiteral("harbour-plan.txt");
const QColor kOrange(235, 140, 20);
// The tab bar's Keep entry, from the main window's bottom left corner.
constexpr int kTabbarMiddle = 36;
constexpr int kKeepFromBottom = 162;
// The sync-password sheet's window.
const QSize kSheetSize(500, 662);
// "Add to Safe Box" in the message menu of bob's messages, counted up from its bottom: under it
// stand "Delete", "Read info" and, for photos and files, "item_msg_download".
constexpr int kTextSafeBoxEntry = 3;
constexpr int kMediaSafeBoxEntry = 4;
// The safe-box window's add button, from its bottom right corner, and the add menu's Files row,
// from the menu window's top left corner.
const QPoint kAddButton(-52, -52);
const QPoint kAddMenuFiles(208, 207);
// The OK button of an alert, from its bottom right corner.
const QPoint kAlertOk(-83, -32);
// Where the safe-box window's list begins, under its title band, tabs and search box, and the
// left edge of its cards.
constexpr int kListTop = 130;
constexpr int kCardLeft = 16;
// The second computer's profile.
const QString kSecondProfile = QStringLiteral("alice-laptop");

// A text item's words: its payload is the chat message's text, JSON with them under "msg".
QString messageText(const QString& payload) {
  const QJsonDocument document = QJsonDocument::fromJson(payload.toUtf8());
  return document.isObject() ? document.object().value(QStringLiteral("msg")).toString() : payload;
}

// One row of an account's table SafeBoxMessage.
struct Kept {
  qint64 id = 0;
  int kind = -1;
  qint64 globalId = 0;
  QString keepKey;
  int downloadStatus = 0;
  QJsonObject media;       // the payload of photos and files
  QString text;            // the payload as stored
  bool fileThere = false;  // the file its payload names is in the account's safe-box folder
};

class SmokeSafeBox : public smoke::SmokeTest {
 protected:
  void SetUp() override {
    smoke::SmokeTest::SetUp();
    if (HasFatalFailure()) return;
    controlFile = root + QStringLiteral("/safebox-control.json");
    testSettings.insert(QStringLiteral("DNMR_EMULATOR_SAFEBOX_FILE"), controlFile);
    ASSERT_FALSE(HashKey::safeboxHashContentKey().isEmpty());
    ASSERT_TRUE(writeControl(false));
  }

  // What the emulator takes from its control file: the key backup alice's phone left, and whether
  // keep uploads are held (unstored, unanswered) while it says so.
  bool writeControl(bool holdKeeps) {
    const QJsonObject record{{"key", kSafeBoxKey}, {"hash_id", kKeyId}, {"create_date", 1767225600000LL}};
    const QJsonObject backup{
        {"encrypted_key", HashKey::encodeStr(MiscUtil::dictionaryToString(record), crypto::sha256(kSyncPassword),
                                             HashKey::safeboxHashContentKey(), 2)},
        {"password_hash", crypto::sha224(kSyncPassword)},
        {"hash_id", kKeyId},
        {"last_create_time", 1767225600000LL}};
    QFile file(controlFile + QStringLiteral(".tmp"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    file.write(QJsonDocument(QJsonObject{{"backups", QJsonObject{{kAliceId, backup}}}, {"holdKeep", holdKeeps}})
                   .toJson(QJsonDocument::Compact));
    file.close();
    QFile::remove(controlFile);
    return QFile::rename(controlFile + QStringLiteral(".tmp"), controlFile);
  }
  // What the emulator's safe box holds, as it writes it beside its control file.
  QJsonObject serviceState() const {
    QFile file(controlFile + QStringLiteral(".state"));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
  }
  // alice's items on the service, deletion markers left out.
  QJsonArray serviceKeeps() const {
    QJsonArray items;
    for (const QJsonValue& keep : serviceState().value(QStringLiteral("keeps")).toObject().value(kAliceId).toArray()) {
      const int type = keep.toObject().value(QStringLiteral("type")).toInt();
      if (type != 70 && type != 73) items.append(keep);
    }
    return items;
  }
  int heldUploads() const { return serviceState().value(QStringLiteral("held")).toInt(); }

  // alice's safe-box items in the database of the computer (the default profile or the second's),
  // read while its client runs; empty while it cannot be read.
  QList<Kept> keptOn(const smoke::Client& client, const QString& profile = QString()) {
    QList<Kept> items;
    const QString dataFolder =
        (profile.isEmpty() ? root : root + QStringLiteral("/home/.local/share/dunmar-profiles/") + profile) +
        QStringLiteral("/data");
    smoke::readAccountDatabase(
        root, client.keychain, QStringLiteral("alice"),
        [&](database::Connection& db) {
          auto rs = db.executeQuery(QStringLiteral("SELECT id, msg_type, global_id, keep_key, downloadStatus, msg "
                                                   "FROM SafeBoxMessage ORDER BY id"),
                                    {});
          while (rs.next()) {
            Kept item;
            item.id = rs.longLongIntForColumn(QStringLiteral("id"));
            item.kind = rs.intForColumn(QStringLiteral("msg_type"));
            item.globalId = rs.longLongIntForColumn(QStringLiteral("global_id"));
            item.keepKey = rs.stringForColumn(QStringLiteral("keep_key"));
            item.downloadStatus = rs.intForColumn(QStringLiteral("downloadStatus"));
            item.text = rs.stringForColumn(QStringLiteral("msg"));
            item.media = QJsonDocument::fromJson(item.text.toUtf8()).object();
            const QString name =
                item.media.value(item.kind == kPhoto ? QStringLiteral("image_path") : QStringLiteral("file_path"))
                    .toString();
            item.fileThere = !name.isEmpty() && !name.contains(QLatin1Char('/')) && fileIn(dataFolder, name);
            items.append(item);
          }
          rs.close();
        },
        profile);
    return items;
  }
  // Whether a file of the name lies in the folder or below it (the account's safe-box folder is
  // named for the profile's bundle identifier; the items' names are the account's own).
  static bool fileIn(const QString& folder, const QString& name) {
    QDirIterator files(folder, {name}, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext();
  }
  static QList<int> kindsOf(const QList<Kept>& items) {
    QList<int> kinds;
    for (const Kept& item : items) kinds.append(item.kind);
    std::sort(kinds.begin(), kinds.end());
    return kinds;
  }
  static bool allUploaded(const QList<Kept>& items) {
    return std::all_of(items.begin(), items.end(), [](const Kept& item) { return !item.keepKey.isEmpty(); });
  }

  // How many messages from bob alice's database holds, read while her client runs.
  int fromBob() {
    int count = 0;
    smoke::readAccountDatabase(root, alice.keychain, QStringLiteral("alice"), [&](database::Connection& db) {
      auto rs =
          db.executeQuery(QStringLiteral("SELECT count(*) FROM Message WHERE owner = ?"), {QStringLiteral("bob")});
      if (rs.next()) count = static_cast<int>(rs.longLongIntForColumn(0));
      rs.close();
    });
    return count;
  }

  // Presses the tab bar's Keep entry of the main window.
  void pressKeep(const QString& main) {
    ASSERT_TRUE(desktop.focus(main));
    const QRect frame = desktop.geometry(main);
    ASSERT_TRUE(desktop.click(QPoint(frame.left() + kTabbarMiddle, frame.bottom() + 1 - kKeepFromBottom)));
  }
  // The client's visible window of the sync-password sheet's size, or empty.
  QString sheetOf(smoke::Client& client) {
    for (const QString& id : desktop.visibleWindows(client.app))
      if (desktop.geometry(id).size() == kSheetSize) return id;
    return {};
  }
  // The sheet once it shows; empty when it does not within the timeout.
  QString sheetShows(smoke::Client& client, int timeoutMs = 30000) {
    QString sheet;
    testsupport::spinUntil([&] { return !(sheet = sheetOf(client)).isEmpty(); }, timeoutMs);
    return sheet;
  }
  // Types the sync password into the sheet's window and confirms it with Return; the sheet closes.
  void unlock(smoke::Client& client, const QString& sheet, const QString& shot) {
    ASSERT_TRUE(desktop.focus(sheet));
    settledShot(shot);
    ASSERT_TRUE(desktop.type(kSyncPassword));
    ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(client.app).contains(sheet); }, 30000))
        << "the sheet stayed open after the sync password\n"
        << qPrintable(client.output());
  }

  // The alert that tells the item was kept ("Saved Successfully"), photographed as `shot` and
  // closed with its OK button: the one window of alice's besides her main window.
  void confirmSaved(const QString& main, const QString& shot) {
    QString alert;
    ASSERT_TRUE(testsupport::spinUntil(
        [&] {
          for (const QString& id : desktop.visibleWindows(alice.app))
            if (id != main && desktop.geometry(id).size() != kSheetSize) alert = id;
          return !alert.isEmpty();
        },
        30000))
        << "no alert after the keep\n"
        << qPrintable(alice.output());
    settledShot(shot);
    ASSERT_TRUE(desktop.click(desktop.geometry(alert).bottomRight() + kAlertOk));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(alert); }, 15000))
        << "the alert stayed";
  }

  // The rectangle of the orange photo in the area of the screen; empty when it is not shown.
  static QRect orangeIn(const QImage& screen, const QRect& area) {
    return smoke::pixelsIn(screen, area, [](QRgb pixel) {
      const QColor c(pixel);
      return std::abs(c.red() - kOrange.red()) < 30 && std::abs(c.green() - kOrange.green()) < 30 &&
             std::abs(c.blue() - kOrange.blue()) < 30;
    });
  }

  // The safe box's lines of the client's log files (its profile's cache folder), for failures.
  QString safeBoxLog(const QString& profile = QString()) const {
    const QString cache =
        (profile.isEmpty() ? root : root + QStringLiteral("/home/.local/share/dunmar-profiles/") + profile) +
        QStringLiteral("/cache");
    QStringList lines, files;
    QDirIterator logs(cache, {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (logs.hasNext()) files.append(logs.next());
    std::sort(files.begin(), files.end());
    for (const QString& name : files) {
      QFile file(name);
      if (!file.open(QIODevice::ReadOnly)) continue;
      for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("afebox"), Qt::CaseInsensitive) || line.contains(QStringLiteral("keep")))
          lines.append(line.left(300));
    }
    return lines.mid(std::max<qsizetype>(0, lines.size() - 80)).join(QLatin1Char('\n'));
  }

  // Adds the file from the safe-box window's add button: its menu's third row, Files, then the
  // file's path typed into the open panel.
  void addFile(const QString& box, const QString& path) {
    ASSERT_TRUE(desktop.focus(box));
    const QSet<QString> beforeMenu = desktop.visibleWindows(alice.app);
    ASSERT_TRUE(desktop.click(desktop.geometry(box).bottomRight() + kAddButton));
    const QString menu = newWindow(alice, beforeMenu);
    ASSERT_FALSE(menu.isEmpty()) << "the add button opened no menu";
    settledShot(QStringLiteral("smoke-safebox-add-menu.png"));
    const QSet<QString> beforePanel = desktop.visibleWindows(alice.app);
    ASSERT_TRUE(desktop.click(desktop.geometry(menu).topLeft() + kAddMenuFiles));
    const QString panel = newWindow(alice, beforePanel);
    ASSERT_FALSE(panel.isEmpty()) << "Files opened no panel";
    ASSERT_TRUE(desktop.focus(panel));
    settledShot(QStringLiteral("smoke-safebox-add-panel.png"));
    ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(desktop.type(path));
    ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
    ASSERT_TRUE(testsupport::spinUntil(
        [&] {
          const QSet<QString> shown = desktop.visibleWindows(alice.app);
          return !shown.contains(panel) && !shown.contains(menu);
        },
        15000))
        << "the panel or the add menu stayed";
  }

  // Right-clicks at the point of alice's open chat and chooses "Add to Safe Box", `up` entries
  // from the bottom of the message menu.
  void addToSafeBox(const QPoint& at, int up, const QString& shot) {
    const QString menu = openMenuAt(alice, at);
    if (menu.isEmpty()) screenshot(QStringLiteral("smoke-safebox-no-menu.png"));
    ASSERT_FALSE(menu.isEmpty()) << "no message menu\n" << qPrintable(alice.output());
    for (int i = 0; i < up; ++i) ASSERT_TRUE(desktop.key(QStringLiteral("Up")));
    settledShot(shot);
    ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(menu); }, 15000));
  }

  // The more buttons of the safe-box window's rows on the screen, top to bottom: grey dots in a
  // band inside the list's right edge, under the tabs and the search box (neither a picture's
  // colours nor the cards' light borders).
  QList<QRect> moreButtons(const QImage& shot, const QRect& frame) const {
    const QRect band(frame.right() - 60, frame.top() + kListTop, 36, frame.height() - kListTop - 100);
    QList<QRect> found;
    for (int y = band.top(); y <= band.bottom(); ++y) {
      QRect line;
      for (int x = band.left(); x <= band.right(); ++x) {
        const QColor colour(shot.pixel(x, y));
        if (colour.hsvSaturation() < 60 && colour.value() < 200) line |= QRect(x, y, 1, 1);
      }
      if (line.isEmpty()) continue;
      if (!found.isEmpty() && y - found.last().bottom() <= 2)
        found.last() |= line;
      else
        found.append(line);
    }
    return found;
  }
  // How many rows the safe-box window shows: the cards' left borders, read down a column at their
  // edge (the gaps between the cards are the window's white).
  int rowsShown(const QImage& shot, const QRect& frame) const {
    int rows = 0, run = 0;
    for (int y = frame.top() + kListTop - 8; y <= frame.bottom() - 4; ++y) {
      int darkest = 255;
      for (int x = frame.left() + kCardLeft - 2; x <= frame.left() + kCardLeft + 2; ++x)
        darkest = std::min(darkest, QColor(shot.pixel(x, y)).value());
      if (darkest < 250) {
        ++run;
        continue;
      }
      if (run >= 40) ++rows;
      run = 0;
    }
    return rows + (run >= 40 ? 1 : 0);
  }
  // The window once it shows `rows` rows, photographed as `shot`.
  bool showsRows(const QString& box, int rows, const QString& shot) {
    return testsupport::spinUntil(
        [&] {
          desktop.focus(box);
          return rowsShown(screenshot(shot), desktop.geometry(box)) == rows;
        },
        30000);
  }
  // Deletes the newest item (the list's first row) of the safe-box window from its more menu:
  // "Choose", "item_msg_download", "forward_btn", then "item_msg_delete".
  void deleteNewest(smoke::Client& client, const QString& box) {
    ASSERT_TRUE(desktop.focus(box));
    const QList<QRect> mores = moreButtons(settledShot(), desktop.geometry(box));
    ASSERT_FALSE(mores.isEmpty()) << "no more button in the list";
    const QSet<QString> before = desktop.visibleWindows(client.app);
    ASSERT_TRUE(desktop.click(mores.first().center()));
    const QString menu = newWindow(client, before, 10000);
    ASSERT_FALSE(menu.isEmpty()) << "the more button opened no menu";
    settledShot(QStringLiteral("smoke-safebox-item-menu.png"));
    choose(4);
  }

  QString controlFile;
};

TEST_F(SmokeSafeBox, KeptOnOneComputerShowsOnTheOtherAndADeletionThereComesBack) {
  QString password, code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  const QString aliceMain = signedInClient(alice, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(aliceMain.isEmpty());
  ASSERT_GT(settledUnreadCount(alice, QStringLiteral("alice")), 0) << qPrintable(alice.output());
  openChat(alice, QStringLiteral("alice"), aliceMain);
  ASSERT_FALSE(HasFatalFailure());

  // bob's text, photo and file, from his computer.
  const QString folder = root + QStringLiteral("/media");
  const QString photo = smoke::solidPng(folder, QStringLiteral("orange.png"), QSize(400, 300), kOrange);
  const QString notes = folder + QLatin1Char('/') + kFileName;
  {
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Moorings: 4 and 5. Fuel on Friday.\n");
  }
  const int bobsBefore = fromBob();
  QString output;
  ASSERT_EQ(
      smoke::demoSend(environment(),
                      {QStringLiteral("--as"), QStringLiteral("bob"), QStringLiteral("--to"), QStringLiteral("alice"),
                       kKeptText, QStringLiteral("--photo"), photo, QStringLiteral("--file"), notes},
                      &output),
      0)
      << qPrintable(output);
  ASSERT_TRUE(testsupport::spinUntil([&] { return fromBob() >= bobsBefore + 3; }, 60000))
      << "bob's messages did not arrive";

  // Her chat shows them: the text above the photo, the file's row under it. The rows come in
  // one by one and each new row scrolls the chat up, so the places are read once the last one,
  // the file's, is in: a place read before would point at another message.
  const QRect frame = desktop.geometry(aliceMain);
  const QRect area = smoke::messageArea(desktop, aliceMain);
  QImage chat;
  QRect shownPhoto;
  QList<smoke::OtherBubble> bubbles;
  const auto allShown = [&] {
    shownPhoto = orangeIn(chat, area);
    bubbles = smoke::otherBubbles(chat, frame);
    return shownPhoto.height() > 60 && std::any_of(bubbles.begin(), bubbles.end(), [&](const smoke::OtherBubble& b) {
             return b.top > shownPhoto.bottom();
           });
  };
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        chat = screenshot(QStringLiteral("smoke-safebox-chat.png"));
        return allShown();
      },
      60000))
      << "bob's photo and file never showed in alice's chat";
  chat = settledShot(QStringLiteral("smoke-safebox-chat.png"));
  ASSERT_TRUE(allShown()) << "the chat changed again after bob's file showed";
  const auto textBubble = std::find_if(bubbles.rbegin(), bubbles.rend(),
                                       [&](const smoke::OtherBubble& b) { return b.bottom < shownPhoto.top(); });
  ASSERT_NE(textBubble, bubbles.rend()) << "no text of bob's above the photo";

  // The text first: no key on this computer yet, so the sync-password sheet asks for it. The key's
  // store and the keep wait on the account's write queue, which a loaded machine's first indexing
  // may hold for a while: the waits for the rows are long.
  addToSafeBox(textBubble->centre(), kTextSafeBoxEntry, QStringLiteral("smoke-safebox-menu-text.png"));
  ASSERT_FALSE(HasFatalFailure());
  const QString sheet = sheetShows(alice);
  ASSERT_FALSE(sheet.isEmpty()) << "no sync-password sheet\n" << qPrintable(alice.output());
  unlock(alice, sheet, QStringLiteral("smoke-safebox-sheet.png"));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(testsupport::spinUntil([&] { return keptOn(alice).size() == 1; }, 90000)) << "the text was not kept\n"
                                                                                        << qPrintable(alice.output());
  confirmSaved(aliceMain, QStringLiteral("smoke-safebox-saved.png"));
  ASSERT_FALSE(HasFatalFailure());

  // The photo: the key is here now, no sheet.
  addToSafeBox(shownPhoto.center(), kMediaSafeBoxEntry, QStringLiteral("smoke-safebox-menu-photo.png"));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(testsupport::spinUntil([&] { return keptOn(alice).size() == 2; }, 90000)) << "the photo was not kept";
  EXPECT_TRUE(sheetOf(alice).isEmpty()) << "the sheet asked again with the key on the computer";
  confirmSaved(aliceMain, QStringLiteral("smoke-safebox-saved-photo.png"));
  ASSERT_FALSE(HasFatalFailure());

  // The tab bar's Keep entry: the safe-box window lists the two, the photo with its picture.
  const QSet<QString> beforeBox = desktop.visibleWindows(alice.app);
  pressKeep(aliceMain);
  ASSERT_FALSE(HasFatalFailure());
  const QString box = newWindow(alice, beforeBox);
  if (box.isEmpty()) screenshot(QStringLiteral("smoke-safebox-no-window.png"));
  ASSERT_FALSE(box.isEmpty()) << "no safe-box window\n" << qPrintable(safeBoxLog());
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        return orangeIn(screenshot(QStringLiteral("smoke-safebox-window.png")), desktop.geometry(box)).height() > 40;
      },
      30000))
      << "the safe-box window shows no picture of the photo\n"
      << qPrintable(safeBoxLog());
  settledShot(QStringLiteral("smoke-safebox-window.png"));

  // A file row of the chat opens no menu on a right-click (its click target takes the press), so
  // bob's file goes in from the window's add button: Files, then its path in the open panel.
  addFile(box, notes);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(testsupport::spinUntil([&] { return keptOn(alice).size() == 3; }, 90000)) << "the file was not added\n"
                                                                                        << qPrintable(alice.output());

  // Each goes up: the rows get their keep keys, the service three keeps under her key.
  QList<Kept> kept;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        kept = keptOn(alice);
        return kept.size() == 3 && allUploaded(kept);
      },
      60000))
      << "the items did not all reach the service\n"
      << qPrintable(safeBoxLog());
  EXPECT_EQ(kindsOf(kept), (QList<int>{kText, kPhoto, kFile}));
  for (const Kept& item : kept) {
    if (item.kind != kText) {
      EXPECT_TRUE(item.fileThere) << "no file in the safe-box folder for kind " << item.kind;
    }
  }
  QJsonArray keeps;
  ASSERT_TRUE(testsupport::spinUntil([&] { return (keeps = serviceKeeps()).size() == 3; }, 10000))
      << qPrintable(QJsonDocument(serviceState()).toJson());
  for (const QJsonValue& value : keeps) {
    const QJsonObject keep = value.toObject();
    const QString msg = keep.value(QStringLiteral("msg")).toString();
    const int type = keep.value(QStringLiteral("type")).toInt();
    SCOPED_TRACE(type);
    EXPECT_FALSE(msg.contains(kKeptText)) << "the payload went up in the clear";
    EXPECT_FALSE(msg.contains(kFileName)) << "the payload went up in the clear";
    const QString plain = HashKey::decodeStr(msg, HashKey::safeboxHashContentKey(), kSafeBoxKey);
    if (type == kText) {
      EXPECT_EQ(messageText(plain), kKeptText) << "the text is not under her safe-box key";
    } else {
      const QJsonObject media = QJsonDocument::fromJson(plain.toUtf8()).object();
      EXPECT_FALSE(media.isEmpty()) << "the payload is not under her safe-box key";
      if (type == kFile) {
        EXPECT_EQ(media.value(QStringLiteral("file_name")).toString(), kFileName);
      }
      EXPECT_GT(keep.value(QStringLiteral("archive")).toObject().value(QStringLiteral("size")).toInt(), 0)
          << "no archive with the keep";
    }
  }
  EXPECT_TRUE(showsRows(box, 3, QStringLiteral("smoke-safebox-window-three.png")))
      << "the window does not list the three";
  settledShot(QStringLiteral("smoke-safebox-window-three.png"));

  // Her second computer: a profile of its own, the same account. Its Keep entry asks for the sync
  // password, then lists the three with their files fetched from the service.
  smoke::Client& laptop = bob;  // the fixture's second client
  start(laptop, {QStringLiteral("--profile"), kSecondProfile});
  ASSERT_FALSE(HasFatalFailure());
  const QString laptopMain = signedInClient(laptop, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(laptopMain.isEmpty());
  settledShot();
  const QSet<QString> beforeLaptopBox = desktop.visibleWindows(laptop.app);
  pressKeep(laptopMain);
  ASSERT_FALSE(HasFatalFailure());
  const QString laptopSheet = sheetShows(laptop);
  ASSERT_FALSE(laptopSheet.isEmpty()) << "the second computer's Keep entry asked for no sync password\n"
                                      << qPrintable(laptop.output());
  unlock(laptop, laptopSheet, QStringLiteral("smoke-safebox-laptop-sheet.png"));
  ASSERT_FALSE(HasFatalFailure());
  QString laptopBox;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        for (const QString& id : desktop.visibleWindows(laptop.app))
          if (!beforeLaptopBox.contains(id) && id != laptopSheet) laptopBox = id;
        return !laptopBox.isEmpty();
      },
      30000));
  ASSERT_FALSE(laptopBox.isEmpty()) << "no safe-box window on the second computer\n" << qPrintable(laptop.output());
  QList<Kept> fetched;
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        fetched = keptOn(laptop, kSecondProfile);
        return fetched.size() == 3 && std::all_of(fetched.begin(), fetched.end(), [](const Kept& item) {
                 return item.downloadStatus == 100 && (item.kind == kText || item.fileThere);
               });
      },
      60000))
      << "the second computer did not fetch the three with their files\n"
      << qPrintable(laptop.output());
  EXPECT_EQ(kindsOf(fetched), (QList<int>{kText, kPhoto, kFile}));
  for (const Kept& item : fetched) {
    if (item.kind == kText) {
      EXPECT_EQ(messageText(item.text), kKeptText);
    } else if (item.kind == kFile) {
      EXPECT_EQ(item.media.value(QStringLiteral("file_name")).toString(), kFileName);
    }
  }
  ASSERT_TRUE(desktop.focus(laptopBox));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        return orangeIn(screenshot(QStringLiteral("smoke-safebox-laptop-window.png")), desktop.geometry(laptopBox))
                   .height() > 40;
      },
      30000))
      << "the second computer's safe-box window shows no picture of the photo";
  EXPECT_TRUE(showsRows(laptopBox, 3, QStringLiteral("smoke-safebox-laptop-window.png")))
      << "the second computer's window does not list the three";
  settledShot(QStringLiteral("smoke-safebox-laptop-window.png"));

  // She deletes the file there from its more menu; the first computer drops it at its next Keep.
  const auto file = std::find_if(fetched.begin(), fetched.end(), [](const Kept& item) { return item.kind == kFile; });
  ASSERT_NE(file, fetched.end());
  const QString deletedKey = file->keepKey;
  deleteNewest(laptop, laptopBox);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(testsupport::spinUntil([&] { return keptOn(laptop, kSecondProfile).size() == 2; }, 30000))
      << "the item stayed on the second computer";
  EXPECT_TRUE(testsupport::spinUntil([&] { return serviceKeeps().size() == 2; }, 30000))
      << "the service kept the deleted item";
  settledShot(QStringLiteral("smoke-safebox-laptop-deleted.png"));
  pressKeep(aliceMain);
  ASSERT_FALSE(HasFatalFailure());
  QList<Kept> left;
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        left = keptOn(alice);
        return left.size() == 2;
      },
      30000))
      << "the first computer kept the item deleted on the second";
  EXPECT_TRUE(std::none_of(left.begin(), left.end(), [&](const Kept& item) { return item.keepKey == deletedKey; }));
  EXPECT_EQ(kindsOf(left), (QList<int>{kText, kPhoto}));
  EXPECT_TRUE(showsRows(box, 2, QStringLiteral("smoke-safebox-window-after-delete.png")))
      << "the first computer's window still lists the deleted item";
  settledShot(QStringLiteral("smoke-safebox-window-after-delete.png"));
}

TEST_F(SmokeSafeBox, AKeepWhoseUploadAKillCutGoesUpOnceAfterTheRestart) {
  QString password, code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  QString main = signedInClient(alice, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(main.isEmpty());
  ASSERT_GT(settledUnreadCount(alice, QStringLiteral("alice")), 0) << qPrintable(alice.output());
  openChat(alice, QStringLiteral("alice"), main);
  ASSERT_FALSE(HasFatalFailure());
  // A second client waiting at its sign-in keeps the service that run.sh started running while
  // alice's program is gone.
  start(bob, {QStringLiteral("--profile"), QStringLiteral("bob")});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_FALSE(loginWindow(bob).isEmpty()) << qPrintable(bob.output());

  // The service holds the next keep upload; she keeps bob's newest text of the history.
  ASSERT_TRUE(writeControl(true));
  ASSERT_TRUE(desktop.focus(main));
  const QImage chat = settledShot();
  const QList<smoke::OtherBubble> bubbles = smoke::otherBubbles(chat, desktop.geometry(main));
  ASSERT_FALSE(bubbles.isEmpty()) << "no text of bob's in her chat";
  addToSafeBox(bubbles.last().centre(), kTextSafeBoxEntry, QStringLiteral("smoke-safebox-kill-menu.png"));
  ASSERT_FALSE(HasFatalFailure());
  const QString sheet = sheetShows(alice);
  ASSERT_FALSE(sheet.isEmpty()) << "no sync-password sheet\n" << qPrintable(alice.output());
  unlock(alice, sheet, QStringLiteral("smoke-safebox-kill-sheet.png"));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(testsupport::spinUntil([&] { return keptOn(alice).size() == 1; }, 90000)) << "the text was not kept";
  confirmSaved(main, QStringLiteral("smoke-safebox-kill-saved.png"));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(testsupport::spinUntil([&] { return heldUploads() >= 1; }, 30000)) << "no upload reached the service\n"
                                                                                 << qPrintable(alice.output());

  // Killed while the upload waits: the item stays in her database, not uploaded.
  ASSERT_EQ(::kill(static_cast<pid_t>(alice.app), SIGKILL), 0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return alice.run.state() == QProcess::NotRunning; }, 30000));
  QList<Kept> kept = keptOn(alice);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_TRUE(kept.first().keepKey.isEmpty());
  const qint64 globalId = kept.first().globalId;
  EXPECT_GT(globalId, 0);
  // The held upload is lost: the service never stores it.
  ASSERT_TRUE(writeControl(false));
  ASSERT_TRUE(testsupport::spinUntil([&] { return heldUploads() == 0; }, 10000));
  EXPECT_TRUE(serviceKeeps().isEmpty());

  // Started again, the item goes up, once.
  start(alice, {});
  ASSERT_FALSE(HasFatalFailure());
  main = signInAgain(alice, QStringLiteral("alice"), password);
  ASSERT_FALSE(main.isEmpty());
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        kept = keptOn(alice);
        return kept.size() == 1 && !kept.first().keepKey.isEmpty();
      },
      60000))
      << "the kept text did not go up after the restart\n"
      << qPrintable(alice.output());
  QJsonArray keeps;
  ASSERT_TRUE(testsupport::spinUntil([&] { return !(keeps = serviceKeeps()).isEmpty(); }, 10000));
  ASSERT_EQ(keeps.size(), 1) << qPrintable(QJsonDocument(serviceState()).toJson());
  EXPECT_EQ(keeps.first().toObject().value(QStringLiteral("global_id")).toVariant().toLongLong(), globalId);
  EXPECT_EQ(keeps.first().toObject().value(QStringLiteral("object_id")).toString(), kept.first().keepKey);
  settledShot(QStringLiteral("smoke-safebox-restarted.png"));
}

}  // namespace
