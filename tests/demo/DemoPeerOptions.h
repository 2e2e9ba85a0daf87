#pragma once
// The demo peer's command line: who signs in, with which password and code, on which computer
// (home folder), and the steps to take in order.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace demopeer {

inline constexpr char kUsage[] =
    "usage: demo_peer --as NAME [--password TEXT | --password-file FILE] [--code CODE] [--home DIR]\n"
    "                 [--to NAME | --to-group TITLE | --new-group TITLE --members A,B |\n"
    "                  --new-secret-chat TITLE]\n"
    "                 [TEXT | --photo FILE | --album FILE,FILE[,...] | --gif FILE | --file FILE |\n"
    "                  --video FILE | --contact NAME | --invite NAME | --ban NAME |\n"
    "                  --kanban-due TITLE@EXPIRY_MS | --sticker ID |\n"
    "                  --speaking-frequency SECONDS | --conference-attendance 1|2 |\n"
    "                  --safebox-backup SYNC_PASSWORD | --moment TEXT | --post TEXT |\n"
    "                  --post-album NAME FILE,FILE[,...] | --kanban-list TITLE] ...\n"
    "  NAME is a demo account (alice, bob, carol) or its e-mail. The password is read from\n"
    "  ~/.cache/dunmar-emulator/demo-password unless given; the code is the demo phone's.\n"
    "  Each TEXT, photo, album, GIF, file, video or contact card goes to the last --to, --to-group\n"
    "  or --new-group before it (contact cards only to a person). --invite adds a member to that\n"
    "  group, --ban stops a member speaking there and --speaking-frequency sets how long its members\n"
    "  wait between messages (both an admin's). --conference-attendance tells the group that the\n"
    "  account joined (1) or left (2) its conference room.\n"
    "  --kanban-due tells a person (--to) that a card titled TITLE got a due date at EXPIRY_MS\n"
    "  (milliseconds since 1970); --sticker sends a person the custom sticker ID.\n"
    "  --new-secret-chat makes a secret chat open to joins by code; --join-qr FILE then writes the\n"
    "  PNG picture of its join QR code (of the last --new-secret-chat or --to-group).\n"
    "  --safebox-backup does what the account's phone does when safe-box syncing is switched on:\n"
    "  makes a new safe-box key and backs it up on the service under the sync password.\n"
    "  --moment posts TEXT to the account's friends (a moment of the feed); --post posts TEXT in the\n"
    "  group of the last --to-group (its post list); --post-album makes an album NAME of the pictures\n"
    "  there. --kanban-list starts the kanban of the group of the last --to-group, as a room's\n"
    "  first opening does on the service, and adds a list TITLE to it.\n";

struct Step {
  enum Kind {
    Text,
    Photo,
    Album,
    Gif,
    File,
    Video,
    ContactCard,
    NewGroup,
    Invite,
    Ban,
    SpeakingFrequency,
    NewSecretChat,
    JoinQR,
    ConferenceAttendance,
    KanbanDue,
    Sticker,
    SafeBoxBackup,
    Moment,
    GroupPost,
    PostAlbum,
    KanbanList
  } kind = Text;
  // The text, the file sent (photo, GIF, file, video), the album's files (comma-separated), the
  // shared contact's account, the new group's title, the invited or banned account, the seconds
  // to wait, the PNG file of a join QR code, the conference attendance (1 joined, 2 left), the
  // card's title of a due date, the custom sticker's id, the safe box's sync password or the text of a
  // moment or a group's post, the name of a group's album, or a kanban list's title.
  QString value;
  QString to;  // the person or the group's title
  bool toGroup = false;
  QStringList members;     // of a new group, besides the signed-in account
  qint64 dueMs = 0;        // a card's due date, milliseconds since 1970
  QStringList files = {};  // the pictures of a group's album
};

struct Options {
  QString account;  // a name or an e-mail
  QString password;
  QString code = QStringLiteral("418206");
  QString home;
  QList<Step> steps;

  QString email() const {
    return account.contains(QLatin1Char('@')) ? account : account + QStringLiteral("@demo.test");
  }
};

// The options of the arguments; nullopt with the problem when they do not make sense.
std::optional<Options> parse(int argc, char** argv, QString* problem);

}  // namespace demopeer
