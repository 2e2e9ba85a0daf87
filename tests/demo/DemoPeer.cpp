// The demo peer: a demo account of the local service emulator on a computer of its own (its own
// folders and file keychain under --home), signed in the way the program signs one in (password,
// then the phone's code that opens the key archive). It sends texts, photos and group messages in
// the order given, under the same ciphers and keys as the program, waits until the service took
// each, and ends. scripts/demo-send.sh runs it; see tests/service/emulator/README.md.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QLockFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "DemoPeerOptions.h"
#include "DemoPeerProgress.h"
#include "TestSupport.h"
#include "core/anongroup/AnonymousGroupAddModel.h"
#include "core/api/AccountSysAPI.h"
#include "core/api/ApiTypes.h"
#include "core/api/calls/GroupCalls.h"
#include "core/api/calls/PostCalls.h"
#include "core/api/calls/SafeBoxCalls.h"
#include "core/contacts/QRCodeManager.h"
#include "core/crypto/Digest.h"
#include "core/crypto/HashKey.h"
#include "core/database/Connection.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageHooks.h"
#include "core/database/ResultSet.h"
#include "core/database/records/Chat.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicerRead.h"
#include "core/engine/IMManager.h"
#include "core/engine/SyncDeleteArea.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/filetransfer/MediaUploadObject.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/ConferenceAttendance.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/postedit/BVPostEditModel.h"
#include "core/posts/PostFile.h"
#include "core/posts/PostPayload.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveServicerControlSupport.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "core/signin/PasswordLoginModel.h"
#include "platform/DispatchQueue.h"

namespace {

constexpr int kSignInMs = 60000;
constexpr int kSendMs = 90000;
// An own row on its way out, and once the service took it.
constexpr int kStatusSending = 1;
constexpr int kStatusSent = 2;
// The sticker set that custom stickers, made by users rather than bought in the shop, belong to.
constexpr double kCustomStickerProduct = 9999;

void say(const QString& text) {
  std::fprintf(stderr, "demo-peer: %s\n", qPrintable(text));
}

// This computer's folders and keychain; set before anything reads them.
void useHome(const QString& home) {
  QDir().mkpath(home);
  for (const char* sub : {"config", "data", "cache"}) {
    const QString dir = home + QLatin1Char('/') + QLatin1String(sub);
    QDir().mkpath(dir);
    qputenv(QByteArray("XDG_").append(QByteArray(sub).toUpper()).append("_HOME").constData(), dir.toUtf8());
  }
  qputenv("DNMR_KEYCHAIN_FILE", (home + QStringLiteral("/keychain.json")).toUtf8());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The device id this computer signs in with: a number, made once and kept in its home, so that
// every run is the same computer to the service.
QString deviceId(const QString& home) {
  QFile file(home + QStringLiteral("/device-id"));
  if (file.open(QIODevice::ReadOnly)) {
    const QString kept = QString::fromUtf8(file.readAll()).trimmed();
    if (!kept.isEmpty()) return kept;
    file.close();
  }
  const QString made = QString::number(QRandomGenerator::system()->bounded(100000, 999999));
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(made.toUtf8());
  return made;
}

// What the program starts before anyone signs in, without its windows.
void startEngine() {
  DataBaseManager::instance();
  LoginManager::instance();
  IMManager::instance();
  DNMRIMMessageReceiveServicer::install();
  DNMRIMRetainMessageServicer::install();
  PersistentIMManager::install();
  GroupIMManager::install();
  engine::ReadArea::install();
  engine::SyncDeleteArea::install();
  filetransfer::DataTransferHandler::registerWithHub();
  filetransfer::DNMRIMDownloadFileServicer::install();
  LoginManager::registerSessionHooks();
}

// Password, then the phone's code; the account name on success, empty on failure.
QString signIn(const demopeer::Options& options) {
  QStringList events;
  auto model = PasswordLoginModel::create();
  model->errorAlert = [&](const QString& text) { events << QStringLiteral("refused: ") + text; };
  model->verifyCodeError = [&] { events << QStringLiteral("the phone's code was refused"); };
  model->showVerify = [&] { events << QStringLiteral("showVerify"); };
  model->loginSuccess = [&] { events << QStringLiteral("loginSuccess"); };
  model->doLogin(options.email(), options.password);
  const bool answered = testsupport::spinUntil([&] { return !events.isEmpty(); }, kSignInMs);
  // A computer that kept the account's keys from an earlier run is not asked for the code.
  if (answered && events.first() == QStringLiteral("showVerify")) {
    events.clear();
    model->doCheckVerifyCode(options.code);
    testsupport::spinUntil([&] { return !events.isEmpty(); }, kSignInMs);
  }
  if (events.isEmpty() || events.first() != QStringLiteral("loginSuccess")) {
    say(QStringLiteral("sign-in of %1 failed: %2").arg(options.email(), events.value(0, QStringLiteral("no answer"))));
    return {};
  }
  const QString account = LoginManager::instance().loginAccountName();
  const bool connected = testsupport::spinUntil(
      [&] {
        const auto socket =
            std::dynamic_pointer_cast<BVSocketServicer>(DNMRIMSystem::defaultIMSystem().getSocketServicer(account));
        return socket && socket->sessionStatusCode() == BVSocketServicer::kStatusConnected &&
               DNMRIMMessageReceiveServicer::forAccount(account) != nullptr;
      },
      kSignInMs);
  if (!connected) say(QStringLiteral("%1 signed in, but the connection did not come up").arg(account));
  return connected ? account : QString();
}

// The account's own rows of the table a step writes to: one-to-one or group messages, or album
// photos (an album's own row carries no server id: its photos do).
enum class Table { Chats, GroupChats, AlbumPhotos };
QList<demopeer::OwnRow> ownRows(const QString& account, Table table) {
  QList<demopeer::OwnRow> rows;
  // Rows of the account's arrive here during a step too, from its other computers or from the
  // service (a call's record, a row without a device): only this computer's own are the step's.
  const QString here = LoginManager::instance().loginUUID();
  const auto add = [&](const auto& list) {
    for (const auto& row : list) {
      if (row->sender != account || !row->chatId()) continue;
      const bool elsewhere = !demopeer::writtenHere(row->fromUUID, here);
      // The service's id comes a moment before the row's final status; a row stored without that
      // status is sent again by this computer's next run, a second copy for everyone.
      const bool unfinished =
          row->sendStatus.value_or(0) < receiving::finishedStatusForKind(row->messageType.value_or(0));
      rows << demopeer::OwnRow{*row->chatId(), row->global_id.value_or(0) > 0, row->checkIsSending() || unfinished,
                               elsewhere};
    }
  };
  if (table == Table::Chats) add(Chat::listAll());
  if (table == Table::GroupChats) add(GroupChat::listAll());
  if (table != Table::AlbumPhotos) return rows;
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  if (!queue) return rows;
  queue->inDatabase([&](database::Connection& db) {
    QSet<qint64> unsent;
    for (const AlbumMediaPtr& photo : AlbumMedia::listUnSentMediasDb(db))
      if (photo->chatId()) unsent.insert(*photo->chatId());
    auto rs = db.executeQuery(QStringLiteral("SELECT id, global_id FROM AlbumMedia WHERE owner = ?"), {account});
    while (rs.next()) {
      const qint64 id = rs.longLongIntForColumn(0);
      rows << demopeer::OwnRow{id, rs.longLongIntForColumn(1) > 0, unsent.contains(id)};
    }
    rs.close();
  });
  return rows;
}

// Group list synchronisations, one after the other, until `reached` holds.
bool syncGroupsUntil(const QString& account, const std::function<bool()>& reached) {
  auto running = std::make_shared<std::atomic<bool>>(false);
  return testsupport::spinUntil(
      [&] {
        if (reached()) return true;
        const auto servicer = DNMRIMRetainMessageServicer::forAccount(account);
        if (servicer && !running->exchange(true))
          servicer->groupTopic_syncGroup([running](qint64) { *running = false; });
        return false;
      },
      kSendMs);
}

// The group of the title with its key on this computer; null when there is none after a while.
GroupInfoPtr keyedGroup(const QString& account, const QString& title) {
  GroupInfoPtr found;
  syncGroupsUntil(account, [&] {
    found = nullptr;
    for (const GroupInfoPtr& group : GroupInfo::listGroups())
      if (group->groupName == title && !group->getGroupEncrypt().isEmpty()) found = group;
    return found != nullptr;
  });
  return found;
}

GroupInfoPtr createGroup(const QString& account, const QString& title, const QStringList& members) {
  GroupIMManager::CreateGroupOptions options;
  options.title = title;
  for (const QString& name : members) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = name;
    options.invitees << contact;
  }
  auto result = std::make_shared<std::atomic<qint64>>(0);
  GroupIMManager::instance().createGroupWithTitle(
      options, std::nullopt, false,
      [result](qint64 code, const GroupInfoPtr&, const QString&, int) { *result = code == 1 ? 1 : -1; });
  if (!testsupport::spinUntil([&] { return result->load() != 0; }, kSendMs) || result->load() != 1) {
    say(QStringLiteral("the group \"%1\" was not created").arg(title));
    return nullptr;
  }
  return keyedGroup(account, title);
}

// The stored group of the title once the service's data of it carries its join token; null when
// it does not after a while.
GroupInfoPtr groupWithJoinToken(const QString& account, const QString& title) {
  GroupInfoPtr found;
  auto running = std::make_shared<std::atomic<bool>>(false);
  testsupport::spinUntil(
      [&] {
        found = nullptr;
        for (const GroupInfoPtr& group : GroupInfo::listGroups())
          if (group->groupName == title) found = group;
        if (found && !found->qrCodeToken.isEmpty()) return true;
        const auto servicer = DNMRIMRetainMessageServicer::forAccount(account);
        if (found && servicer && !running->exchange(true))
          servicer->getChatRoomInfoAndUpdateByObject(found, [running](qint64) { *running = false; });
        return false;
      },
      kSendMs);
  return found && !found->qrCodeToken.isEmpty() ? found : nullptr;
}

// A secret chat the account makes, as its creation window does (joins by link and QR code open).
GroupInfoPtr createSecretChat(const QString& account, const QString& title) {
  AnonymousGroupAddModel model;
  auto result = std::make_shared<std::atomic<int>>(0);
  model.createSuccess = [result] { *result = 1; };
  model.setErrorAlert([result, title](const QString& text) {
    say(QStringLiteral("the secret chat \"%1\" was not created: %2").arg(title, text));
    *result = -1;
  });
  model.createGroup(title, QString(), 0, account, {}, {}, {}, {});
  if (!testsupport::spinUntil([&] { return result->load() != 0; }, kSendMs) || result->load() != 1) return nullptr;
  return groupWithJoinToken(account, title);
}

// The picture of the group's join QR code, as the invitation carries it, written as PNG.
bool writeJoinQR(const QString& account, const demopeer::Step& step) {
  const GroupInfoPtr group = groupWithJoinToken(account, step.to);
  const QString link = group ? AnonymousGroupAddModel::groupQRCodeString(group->qrCodeToken) : QString();
  const QImage code = link.isEmpty() ? QImage() : QRCodeManager::createQRCodeImageWithString(link, 480);
  // A white margin, as a code shown on a page has around it.
  QImage picture;
  if (!code.isNull()) {
    picture = QImage(code.size() + QSize(64, 64), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).drawImage(32, 32, code);
  }
  const bool written = !picture.isNull() && picture.save(step.value, "PNG");
  say(written ? QStringLiteral("%1 wrote the join QR code of \"%2\" to %3").arg(account, step.to, step.value)
              : QStringLiteral("%1 has no join QR code of \"%2\"").arg(account, step.to));
  return written;
}

// A member added to the group (with its key, as the group manager invites), a member banned from
// speaking, or the wait between a member's messages set; true once the service took it.
bool changeGroup(const QString& account, const demopeer::Step& step, const GroupInfoPtr& group) {
  auto result = std::make_shared<std::atomic<qint64>>(0);
  const auto answered = [result](qint64 code) { *result = code == 1 ? 1 : -1; };
  const auto replied = [answered](const api::ReplyData& data, const api::HttpResponse&,
                                  const std::optional<platform::Error>& error) {
    answered(error ? 0 : api::replyStatus(data.json));
  };
  const LoginManager& login = LoginManager::instance();
  if (step.kind == demopeer::Step::Invite) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = step.value;
    GroupIMManager::instance().inviteUser({contact}, group,
                                          [answered](qint64 code, const QJsonValue&) { answered(code); });
  } else if (step.kind == demopeer::Step::Ban) {
    api::GroupCalls::instance().setMemberSpeakWithUserName(account, login.token(), *group->groupId, {step.value}, true,
                                                           group->type == 1, replied);
  } else {
    api::GroupCalls::instance().setGroupSpeakFrequencyWithUserName(account, login.token(), *group->groupId,
                                                                   step.value.toFloat(), group->type == 1, replied);
  }
  const bool done = testsupport::spinUntil([&] { return result->load() != 0; }, kSendMs) && result->load() == 1;
  QString what;
  switch (step.kind) {
    case demopeer::Step::Invite:
      what = (done ? QStringLiteral("added %1") : QStringLiteral("could not add %1")).arg(step.value);
      break;
    case demopeer::Step::Ban:
      what =
          (done ? QStringLiteral("stopped %1 speaking") : QStringLiteral("could not stop %1 speaking")).arg(step.value);
      break;
    default:
      what = (done ? QStringLiteral("set a wait of %1 s") : QStringLiteral("could not set a wait of %1 s"))
                 .arg(step.value);
  }
  say(QStringLiteral("%1 %2 in \"%3\"").arg(account, what, step.to));
  return done;
}

// The due-date notice of a card, as a peer sends it once it set the card's due date: the card's
// id, title and expiry (ms), stored and shown as an own notice, encrypted for the person as every
// message is and published under its own kind (the client's publishing sends every other kind but
// pins, reactions and post notices as a text). Work of the database and the keys runs on a queue
// of the pool. True once the service took it. The card's id follows its title, so the same card
// keeps its id from run to run.
bool sendKanbanDue(const QString& account, const demopeer::Step& step) {
  const QJsonObject payload{{QStringLiteral("cardId"), static_cast<qint64>(qHash(step.value, 0) % 1000000000 + 1)},
                            {QStringLiteral("cardTitle"), step.value},
                            {QStringLiteral("expire"), step.dueMs}};
  auto result = std::make_shared<std::atomic<int>>(0);
  platform::DispatchQueue::global()->async([payload, account, to = step.to, result] {
    PersistentIMManager& manager = PersistentIMManager::instance();
    const PersistentIMManager::ChatRoomPtr room = manager.getChatroomFromCacheOrDBByName(to);
    const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account);
    // Notices never burn, whatever the contact's read-to-delete setting.
    const ChatPtr row =
        room && room->chatRoomId() && web
            ? manager.createChatWithMediaInfo(payload, kStatusSending, foundation::kTypeKanbanDueDateAdded, room, true)
            : nullptr;
    const std::optional<QJsonObject> cipher =
        row ? manager.getChiperInfo(manager.messageSendPreProcess(row), room) : std::nullopt;
    if (!cipher) {
      *result = -1;
      return;
    }
    room->updateLastMessageID(row);
    MessageHooks::postMessageUpdateNotification(row, 0);
    QJsonObject envelope = manager.singleEnvelope(row, room, *cipher, false);
    envelope.insert(QStringLiteral("type"), foundation::kTypeKanbanDueDateAdded);
    web->message_send1v1Message(MiscUtil::dictionaryToString(envelope), to, [row, result](int) {
      row->sendStatus = kStatusSent;
      row->updateSendStatus();
      MessageHooks::pushMessageNeedUpdateInQueue(row);
      *result = 1;
    });
  });
  return testsupport::spinUntil([&] { return result->load() != 0; }, kSendMs) && result->load() == 1;
}

// What the phone does when safe-box syncing is switched on: a new safe-box key, backed up on the
// service under the SHA-256 of the sync password, beside the password's SHA-224.
bool backUpSafeBoxKey(const QString& password) {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const QJsonObject record{{QStringLiteral("key"), HashKey::createRandomAESKeyString()},
                           {QStringLiteral("hash_id"), now},
                           {QStringLiteral("create_date"), now}};
  const QString encrypted = HashKey::encodeStr(MiscUtil::dictionaryToString(record), crypto::sha256(password),
                                               HashKey::safeboxHashContentKey(), 2);
  if (encrypted.isEmpty()) return false;
  auto result = std::make_shared<std::atomic<int>>(0);
  api::SafeBoxCalls::instance().turnOnKeepBackupWithUserID(
      QString::number(LoginManager::instance().user_id()), LoginManager::instance().token(), encrypted, now,
      crypto::sha224(password), QVariant(),
      [result](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        *result = !error && api::replyStatus(data.json) == 1 ? 1 : 2;
      });
  return testsupport::spinUntil([&] { return result->load() != 0; }, kSendMs) && result->load() == 1;
}

// A text post in the room, as the post editor sends one: to friends (room "0") its payload only
// Base64-encoded, in a group's room encrypted under the room's post key.
bool postText(const QString& account, const QString& room, const QString& text) {
  const QString payload = posts::PostPayload::encodePayload(posts::PostPayload::postContent(text, QString()), room,
                                                            posts::PostPayload::createHashContentKey(account, room));
  if (payload.isEmpty()) return false;
  auto result = std::make_shared<std::atomic<int>>(0);
  api::PostCalls::instance().createPostWithUserID(
      QString::number(LoginManager::instance().user_id()), LoginManager::instance().token(), room, std::nullopt,
      payload, {}, std::nullopt, {},
      [result](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        *result = !error && api::replyStatus(data.json) == 1 ? 1 : 2;
      });
  return testsupport::spinUntil([&] { return result->load() != 0; }, kSendMs) && result->load() == 1;
}

// An album of the pictures in the group, as the post editor makes one: the model queues the note
// with its files, the transfer hub uploads them and publishes the album, then drops the note.
bool postAlbum(const GroupInfoPtr& group, const QString& name, const QStringList& files) {
  QList<posts::PostFilePtr> items;
  for (const QString& path : files) {
    auto item = std::make_shared<posts::PostFile>();
    item->localImage = QImage(path);
    item->fileName = QFileInfo(path).fileName();
    if (item->localImage.isNull()) {
      say(QStringLiteral("no image in %1").arg(path));
      return false;
    }
    items << item;
  }
  posts::BVPostEditModel model;
  model.usageType = posts::PostUsageTypeGroupAlbum;
  model.roomInfo = group;
  auto queued = std::make_shared<std::atomic<int>>(0);
  model.createNoteBackground(QStringLiteral("album"), name, items, 0, false, QJsonObject(),
                             [queued](bool ok) { *queued = ok ? 1 : 2; });
  if (!testsupport::spinUntil([&] { return queued->load() != 0; }, kSendMs) || queued->load() != 1) return false;
  const auto hub = filetransfer::DataTransferHandler::create();
  hub->uploadNoteFiles();
  const auto pending = [] {
    qint64 count = -1;
    if (const auto queue = DataBaseManager::instance().getDBQueue())
      queue->inDatabase([&](database::Connection& db) {
        auto rows = db.executeQuery(QStringLiteral("SELECT COUNT(*) AS n FROM Note"));
        if (rows.next()) count = rows.longLongIntForColumn(QStringLiteral("n"));
      });
    return count;
  };
  return testsupport::spinUntil([&] { return pending() == 0; }, kSendMs);
}

// The group's kanban started on the service, as a room's first opening starts it there, and a list
// of that title added to it.
bool addKanbanList(const GroupInfoPtr& group, const QString& title) {
  LoginManager& login = LoginManager::instance();
  const qint64 userId = login.user_id();
  const QString name = login.loginAccountName();
  auto kanbanId = std::make_shared<std::atomic<qint64>>(0);  // -1: refused
  api::AccountSysAPI::instance().board_createKanbanWithUserID(
      userId, name, login.token(), QString::number(group->groupId.value_or(-1)),
      [kanbanId](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const qint64 id =
            data.object().value(QStringLiteral("data")).toObject().value(QStringLiteral("kanbanId")).toInteger();
        *kanbanId = !error && api::replyStatus(data.json) == 1 && id > 0 ? id : -1;
      });
  if (!testsupport::spinUntil([&] { return kanbanId->load() != 0; }, kSendMs) || kanbanId->load() < 0) return false;
  auto made = std::make_shared<std::atomic<int>>(0);
  api::AccountSysAPI::instance().board_createBoardWithUserID(
      userId, name, kanbanId->load(), login.token(), std::nullopt, title,
      [made](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        *made = !error && api::replyStatus(data.json) == 1 ? 1 : 2;
      });
  return testsupport::spinUntil([&] { return made->load() != 0; }, kSendMs) && made->load() == 1;
}

// Runs one step; false when it failed.
bool run(const QString& account, const demopeer::Step& step, GroupInfoPtr& group) {
  if (step.kind == demopeer::Step::Moment) {
    const bool posted = postText(account, QString::fromLatin1(posts::PostPayload::kPublicRoomID), step.value);
    say(QStringLiteral("%1 %2 a moment to friends")
            .arg(account, posted ? QStringLiteral("posted") : QStringLiteral("could not post")));
    return posted;
  }
  if (step.kind == demopeer::Step::SafeBoxBackup) {
    const bool stored = backUpSafeBoxKey(step.value);
    say(QStringLiteral("%1 %2 a safe-box key under the sync password")
            .arg(account, stored ? QStringLiteral("backed up") : QStringLiteral("could not back up")));
    return stored;
  }
  if (step.kind == demopeer::Step::NewGroup) {
    group = createGroup(account, step.value, step.members);
    if (group) say(QStringLiteral("%1 made the group \"%2\"").arg(account, step.value));
    return group != nullptr;
  }
  if (step.kind == demopeer::Step::NewSecretChat) {
    group = createSecretChat(account, step.value);
    if (group) say(QStringLiteral("%1 made the secret chat \"%2\"").arg(account, step.value));
    return group != nullptr;
  }
  if (step.kind == demopeer::Step::JoinQR) return writeJoinQR(account, step);
  if (step.toGroup && (!group || group->groupName != step.to)) {
    group = keyedGroup(account, step.to);
    if (!group) {
      say(QStringLiteral("%1 is in no group \"%2\"").arg(account, step.to));
      return false;
    }
  }
  if (step.kind == demopeer::Step::Invite || step.kind == demopeer::Step::Ban ||
      step.kind == demopeer::Step::SpeakingFrequency)
    return changeGroup(account, step, group);
  if (step.kind == demopeer::Step::GroupPost) {
    const bool posted = postText(account, posts::PostPayload::roomIDForGroup(group->groupId.value_or(-1)), step.value);
    say(QStringLiteral("%1 %2 a post in \"%3\"")
            .arg(account, posted ? QStringLiteral("posted") : QStringLiteral("could not post"), step.to));
    return posted;
  }
  if (step.kind == demopeer::Step::PostAlbum) {
    const bool posted = postAlbum(group, step.value, step.files);
    say(QStringLiteral("%1 %2 the album \"%3\" in \"%4\"")
            .arg(account, posted ? QStringLiteral("made") : QStringLiteral("could not make"), step.value, step.to));
    return posted;
  }
  if (step.kind == demopeer::Step::KanbanList) {
    const bool made = addKanbanList(group, step.value);
    say(QStringLiteral("%1 %2 the kanban list \"%3\" in \"%4\"")
            .arg(account, made ? QStringLiteral("added") : QStringLiteral("could not add"), step.value, step.to));
    return made;
  }
  if (step.kind == demopeer::Step::KanbanDue) {
    const bool sent = sendKanbanDue(account, step);
    say(QStringLiteral("%1 %2 the due date of \"%3\" to %4")
            .arg(account, sent ? QStringLiteral("sent") : QStringLiteral("could not send"), step.value, step.to));
    return sent;
  }
  const Table table = step.kind == demopeer::Step::Album ? Table::AlbumPhotos
                      : step.toGroup                     ? Table::GroupChats
                                                         : Table::Chats;
  const QList<demopeer::OwnRow> before = ownRows(account, table);
  const int photos = step.kind == demopeer::Step::Album
                         ? static_cast<int>(step.value.split(QLatin1Char(','), Qt::SkipEmptyParts).size())
                         : 1;
  if (step.kind == demopeer::Step::Album) {
    QList<filetransfer::MediaUploadObjectPtr> photos;
    for (const QString& file : step.value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      const QImage image(file);
      if (image.isNull()) {
        say(QStringLiteral("no image in %1").arg(file));
        return false;
      }
      photos << filetransfer::MediaUploadObject::createPhotoObject(image, QString());
    }
    if (step.toGroup)
      GroupIMManager::instance().sendMediaObjects(photos, group->groupId, false);
    else
      PersistentIMManager::instance().sendMediaObjects(photos, step.to, false);
  } else if (step.kind == demopeer::Step::Photo) {
    const QImage image(step.value);
    if (image.isNull()) {
      say(QStringLiteral("no image in %1").arg(step.value));
      return false;
    }
    if (step.toGroup)
      GroupIMManager::instance().sendPhoto(image, group->groupId, QString());
    else
      PersistentIMManager::instance().sendPhoto(image, step.to, QString());
  } else if (step.kind == demopeer::Step::Gif) {
    QFile file(step.value);
    const QByteArray gif = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const QImage still = QImage::fromData(gif);
    if (still.isNull()) {
      say(QStringLiteral("no GIF in %1").arg(step.value));
      return false;
    }
    if (step.toGroup)
      GroupIMManager::instance().sendGIFPhoto(still, gif, QString(), group->groupId);
    else
      PersistentIMManager::instance().sendGIFPhoto(still, gif, QString(), step.to);
  } else if (step.kind == demopeer::Step::File || step.kind == demopeer::Step::Video) {
    if (!QFileInfo(step.value).isFile()) {
      say(QStringLiteral("no file %1").arg(step.value));
      return false;
    }
    const QUrl url = QUrl::fromLocalFile(QFileInfo(step.value).absoluteFilePath());
    const bool video = step.kind == demopeer::Step::Video;
    if (step.toGroup && video)
      GroupIMManager::instance().sendVideo(url, group->groupId);
    else if (step.toGroup)
      GroupIMManager::instance().sendFile(url, group->groupId);
    else if (video)
      PersistentIMManager::instance().sendVideo(url, step.to);
    else
      PersistentIMManager::instance().sendFile(url, step.to);
  } else if (step.kind == demopeer::Step::ConferenceAttendance) {
    GroupIMManager::instance().sendMessageConferenceCallInfo(
        QString(), group->groupId, QJsonObject{{conferenceattendance::kKey, step.value.toInt()}});
  } else if (step.kind == demopeer::Step::Sticker) {
    // A custom sticker, as the picker's custom mode sends one.
    PersistentIMManager::instance().sendSticker(
        QJsonObject{{QStringLiteral("productId"), kCustomStickerProduct}, {QStringLiteral("stickerId"), step.value}},
        nullptr, step.to);
  } else if (step.kind == demopeer::Step::ContactCard) {
    PersistentIMManager::instance().sendContactInfoWithContactAccountName(step.value, step.to);
  } else if (step.toGroup) {
    GroupIMManager::instance().sendMessage(step.value, group->groupId);
  } else {
    PersistentIMManager::instance().sendMessage(step.value, step.to);
  }
  const bool taken =
      testsupport::spinUntil([&] { return demopeer::stepTaken(before, ownRows(account, table), photos); }, kSendMs);
  static const QHash<int, QString> names = {
      {demopeer::Step::Photo, QStringLiteral("a photo")},
      {demopeer::Step::Album, QStringLiteral("an album")},
      {demopeer::Step::Gif, QStringLiteral("a GIF")},
      {demopeer::Step::File, QStringLiteral("a file")},
      {demopeer::Step::Video, QStringLiteral("a video")},
      {demopeer::Step::ContactCard, QStringLiteral("a contact card")},
      {demopeer::Step::ConferenceAttendance, QStringLiteral("a conference attendance")},
      {demopeer::Step::Sticker, QStringLiteral("a custom sticker")}};
  const QString what = names.value(step.kind, QStringLiteral("a text"));
  say(QStringLiteral("%1 %2 %3 to %4")
          .arg(account, taken ? QStringLiteral("sent") : QStringLiteral("could not send"), what, step.to));
  return taken;
}

int runPeer(int argc, char** argv) {
  QString problem;
  const std::optional<demopeer::Options> options = demopeer::parse(argc, argv, &problem);
  if (!options) {
    std::fprintf(stderr, "%s\n%s", qPrintable(problem), demopeer::kUsage);
    return 2;
  }
  useHome(options->home);
  // One run at a time on a computer: runs side by side share its database and its connection,
  // and each would send or count the other's rows as its own.
  QLockFile running(options->home + QStringLiteral("/run.lock"));
  running.setStaleLockTime(0);  // a run may take long; a lock whose process is gone is stale
  if (!running.tryLock(0)) {
    say(QStringLiteral("waiting for the run before on this computer (%1)").arg(options->home));
    // Short tries: lock() waits up to seconds between its own.
    while (!running.tryLock(100)) {
      if (running.error() == QLockFile::LockFailedError) continue;
      say(QStringLiteral("cannot take %1").arg(running.fileName()));
      return 1;
    }
  }
  QGuiApplication application(argc, argv);
  startEngine();
  LoginManager::instance().setWebLoginDeviceId(deviceId(options->home));
  const QString account = signIn(*options);
  if (account.isEmpty()) return 1;
  bool ok = true;
  GroupInfoPtr group;
  for (const demopeer::Step& step : options->steps) {
    if (!(ok = run(account, step, group))) break;
  }
  // What arrived meanwhile is stored before the engine stops.
  if (const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account))
    testsupport::spinUntil([&] { return !web->isMessageUpdating(); }, 10000);
  LoginManager::instance().disconnectServer();
  DNMRIMSystem::defaultIMSystem().clear();
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt's own messages and the libraries' qDebug/qInfo lines take the log's way, as in the program:
  // progress stays off the terminal, warnings come formatted, so that demo-send.sh can leave them out.
  dnmrlog::installQtMessageHandler();
  const int code = runPeer(argc, argv);
  // As the program does: worker threads may still hold replies; end without static teardown.
  dnmrlog::flushSynchronously();
  std::fflush(stdout);
  std::fflush(stderr);
  std::quick_exit(code);
}
