/*
 * Builds chat rows by arithmetic on room and row numbers, with payload bytes from a seeded
 * generator, and works out from those same rows what unread counts and pages must return.
 * appendRoom makes one room; the whole set, the single room and the chunked walk differ just in
 * which rooms they ask it for, so equal arguments give equal rows by each path. The expected
 * results then read a finished set through its room ranges, and their filters answer to the show,
 * status, type and time patterns laid down in appendRoom.
 */
#include "Workload.h"

#include <QByteArray>
#include <algorithm>

#include "core/foundation/MessageKinds.h"

namespace bench {

// A history group here has 2000 / 40 = 50 rows, so a page that starts 30 listed rows down holds at
// most 20, fewer than the default page size.
Sizes shortSizes() {
  Sizes s;
  s.messages = 2000;
  s.rooms = 20;
  s.groupMessages = 2000;
  s.groups = 50;
  s.historyMessages = 2000;
  s.historyRooms = 20;
  s.historyGroupMessages = 2000;
  s.historyGroups = 40;
  s.olderOffset = 30;
  return s;
}

// A million rows in each table when the pages are read.
Sizes fullSizes() {
  Sizes s;
  s.messages = 100000;
  s.rooms = 500;
  s.groupMessages = 100000;
  s.groups = 1000;
  s.historyMessages = 900000;
  s.historyRooms = 900;
  s.historyGroupMessages = 900000;
  s.historyGroups = 900;
  s.olderOffset = 500;
  return s;
}

namespace {

// A small deterministic generator, so that payload bytes are the same on every run.
struct XorShift {
  // Must not be zero: shifts and xors of zero give zero, and the generator would then return
  // nothing else.
  quint32 state;
  quint32 next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

// Takes one draw per byte, so the order and sizes of the calls decide what each later call
// returns.
QByteArray randomBytes(XorShift& rng, int size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(rng.next() & 0xff);
  return bytes;
}

// Fixed rather than read from the clock, so that times repeat from run to run.
constexpr double kBaseTime = 1765000000.0;

// Kinds the pages and counts treat apart.
using foundation::kTypeDecodeFailed;
using foundation::kTypeHidden;
using foundation::kTypeImage;
using foundation::kTypePin;
using foundation::kTypeReaction;
using foundation::kTypeText;
using foundation::kTypeVoice;

constexpr int kNotDecrypted = -2;

// Spreads the remainder over the first rooms: 10 rows in 3 rooms give 4, 3 and 3. The sizes add up
// to count, which makeRoom relies on for its row ids; rooms must not be zero.
int roomSize(int count, int rooms, int r) {
  return count / rooms + (r < count % rooms ? 1 : 0);
}

// Appends room r of a set; its bytes and ids depend on the seed and r only.
void appendRoom(MessageSet& set, const QString& account, int count, int rooms, qint64 firstRoomId, bool group,
                quint32 seed, int r) {
  // Each room starts its own generator, so its bytes do not depend on which rooms were made before
  // it. The product wraps in 32 bits, and both a zero seed and a zero result are replaced by 1.
  XorShift rng{(seed ? seed : 1u) ^ (static_cast<quint32>(r) * 2654435761u)};
  if (!rng.state) rng.state = 1;
  const int inRoom = roomSize(count, rooms, r);
  const int first = static_cast<int>(set.rows.size());
  const qint64 roomId = firstRoomId + r;
  // Room ids differ across the sets of a run, so global and unique ids do as well.
  qint64 globalId = (group ? 5000000 : 1000000) + roomId * 100000;
  set.roomIds.push_back(roomId);
  // Between 0 and 36 rows at the end of the room: room 0 has no unread tail, room 1 has 7, room 6
  // has 42 % 37 = 5.
  const int unreadTail = (r * 7) % 37;
  const QString peer = QStringLiteral("peer%1").arg(r, 4, 10, QLatin1Char('0'));
  for (int i = 0; i < inRoom; ++i) {
    MessageValues m;
    m.room = roomId;
    const bool own = i % 5 == 2;
    // Every fifth row is the account's own (2, 7, 12), and every fifth of those is pending (2, 27,
    // 52). A pending row gets no server time, global id or topic sequence id.
    const bool pending = own && i % 25 == 2;
    // Distinct local times; server times run a little out of local order so that the pages'
    // ordering by server time is exercised.
    m.time = kBaseTime + r * 0.001 + i * 30.0;
    if (!pending) m.serverTime = m.time + ((i * 37) % 11) * 4.0;
    m.owner = own ? account : (group ? QStringLiteral("member%1").arg((i * 13 + r) % 40) : peer);
    m.fromDevice = own ? 1 : 0;
    m.msgType = kTypeText;
    // The type rules run from here to the decode-failed case, and a later match overrides an
    // earlier one, so their order is part of the data.
    if (i % 50 == 7) m.msgType = kTypeImage;
    if (i % 50 == 13) m.msgType = kTypeVoice;
    if (i % 97 == 11) m.msgType = kTypePin;
    if (i % 89 == 5) m.msgType = kTypeReaction;
    m.status = own ? (pending ? 1 : 2) : 0;
    m.show = 1;
    if (i % 83 == 3) {
      m.msgType = kTypeHidden;
      m.show = 0;
    }
    if (!own && i % 71 == 9) {
      // Row 9 is not shown and row 80 is, so both kinds of undecrypted row occur and the
      // withUndecrypted switch changes the expected answers.
      m.status = kNotDecrypted;
      m.show = (i % 142 == 9) ? 0 : 1;
    }
    // Row 17 matches the remainder but is the account's own, so the first such row is 148 and
    // smaller rooms have none.
    if (!own && i % 131 == 17) {
      m.msgType = kTypeDecodeFailed;
      m.show = 0;
    }
    m.readCount = (!own && (i >= inRoom - unreadTail || m.status == kNotDecrypted)) ? 0 : 1;
    // Drawn for hidden rows too, which do not use it, so each row takes 96 + 16 draws whatever its
    // type. Base64 has no percent sign, so the second arg below can only fill %2.
    const QByteArray content = randomBytes(rng, 96).toBase64();
    m.msg = m.msgType == kTypeHidden ? QString()
                                     : QStringLiteral("{\"hash_content\":\"%1\",\"msg_type\":%2}")
                                           .arg(QString::fromLatin1(content))
                                           .arg(m.msgType);
    if (i % 9 != 4) m.duedate = m.time + 30 * 86400.0;
    m.trId = i + 1;
    m.trTime = m.time - 1.0;
    m.hashType = 1;
    m.hashId = 100 + r;
    m.hashContentKey = QString::fromLatin1(randomBytes(rng, 16).toHex());
    m.sendTime = m.time - 0.5;
    m.edited = (i % 61 == 1) ? 1 : 0;
    // Raised only for rows that get one, so pending rows leave no gap. Each room has a span of
    // 100000 ids, which a larger room would overrun.
    if (!pending) m.globalId = ++globalId;
    m.readToDeleteSecond = 0;
    m.fromUuid = own ? QStringLiteral("5B1E0C1A-2D3F-4A5B-8C7D-0E1F2A3B4C5D") : QStringLiteral("peer-device-%1").arg(r);
    m.playStatus = m.msgType == kTypeVoice ? 0 : 1;
    if (i % 40 == 21 && m.msgType != kTypeHidden) m.feedbackRecord = QStringLiteral("{\"1\":[\"%1\"]}").arg(peer);
    m.noteType = 0;
    m.uniqueId = QStringLiteral("u-%1-%2-%3").arg(group ? 'g' : 'p').arg(roomId).arg(i);
    if (!pending) m.topicSequenceId = i + 1;
    if (group) {
      m.receiver = QStringLiteral("*");
      m.receivedMember = QString();
    }
    set.rows.push_back(std::move(m));
  }
  // An empty room still gets a range, with first equal to end, so that ranges and room ids keep
  // the same index.
  set.roomRanges.emplace_back(first, static_cast<int>(set.rows.size()));
}

}  // namespace

MessageSet makeMessages(const QString& account, int count, int rooms, qint64 firstRoomId, bool group, quint32 seed) {
  MessageSet set;
  set.rows.reserve(static_cast<size_t>(count));
  for (int r = 0; r < rooms; ++r) appendRoom(set, account, count, rooms, firstRoomId, group, seed, r);
  return set;
}

MessageSet makeRoom(const QString& account, int count, int rooms, qint64 firstRoomId, bool group, quint32 seed,
                    int index, qint64 firstId) {
  MessageSet set;
  set.firstId = firstId;
  // Skips the rows of the earlier rooms without making them: with 10 rows in 3 rooms, index 2 and
  // firstId 1, the id is 1 + 4 + 3 = 8. The set has a single range, so its readers must pass room
  // index 0, not `index`.
  for (int r = 0; r < index; ++r) set.firstId += roomSize(count, rooms, r);
  appendRoom(set, account, count, rooms, firstRoomId, group, seed, index);
  return set;
}

void forEachChunk(const QString& account, int count, int rooms, qint64 firstRoomId, bool group, quint32 seed, int chunk,
                  const std::function<bool(const MessageSet&)>& add) {
  // chunk must be above zero, as r advances by it. Ranges and firstId start afresh in each set, so
  // they do not give positions in the whole table. A false from add ends the walk early.
  for (int r = 0; r < rooms; r += chunk) {
    MessageSet set;
    for (int i = r; i < std::min(rooms, r + chunk); ++i)
      appendRoom(set, account, count, rooms, firstRoomId, group, seed, i);
    if (!add(set)) return;
  }
}

std::map<qint64, qint64> expectedUnread(const MessageSet& set, bool withUndecrypted) {
  std::map<qint64, qint64> unread;
  for (const MessageValues& m : set.rows) {
    // A room without unread rows gets no entry rather than a zero.
    if (m.readCount == 0 && (m.show == 1 || (withUndecrypted && m.status == kNotDecrypted))) ++unread[m.room];
  }
  return unread;
}

QVector<qint64> expectedNewestPage(const MessageSet& set, int roomIndex, int pageSize, bool withUndecrypted) {
  return expectedPage(set, roomIndex, 0, pageSize, withUndecrypted);
}

QVector<qint64> expectedPage(const MessageSet& set, int roomIndex, int offset, int pageSize, bool withUndecrypted) {
  struct Candidate {
    double orderTime;
    double time;
    qint64 id;
  };
  std::vector<Candidate> candidates;
  const auto [first, end] = set.roomRanges[static_cast<size_t>(roomIndex)];
  for (int i = first; i < end; ++i) {
    const MessageValues& m = set.rows[static_cast<size_t>(i)];
    const bool shown =
        m.show == 1 && m.msgType != kTypePin && m.msgType != kTypeReaction && m.msgType != kTypeDecodeFailed;
    // Lets in rows whose show is 0, which the first test drops.
    const bool waiting = withUndecrypted && (m.status == kNotDecrypted || m.msgType == kTypeDecodeFailed) &&
                         m.msgType != kTypePin && m.msgType != kTypeReaction && m.msgType != kTypeHidden;
    // Without a server time the local one decides. Row 102 is pending at 3060 s after the room's
    // first row, while row 101 has server time 3030 + 32 = 3062, so 101 lists as the newer.
    if (shown || waiting) candidates.push_back({m.serverTime.value_or(m.time), m.time, set.firstId + i});
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.orderTime != b.orderTime) return a.orderTime > b.orderTime;
    return a.time > b.time;
  });
  QVector<qint64> page;
  // Candidates run newest first and prepend turns them round: offset 30 and size 50 take
  // candidates 30 to 79 and put 79 at the front. An offset past the end gives an empty page.
  for (size_t i = static_cast<size_t>(offset); i < candidates.size() && static_cast<int>(i) < offset + pageSize; ++i)
    page.prepend(candidates[i].id);
  return page;
}

}  // namespace bench
