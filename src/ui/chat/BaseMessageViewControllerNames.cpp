// Bubble colours and display names (contacts' read off the GUI thread, the rows coloured and named
// again when they come), timer texts and forwarded-from lines of the chat view base.
#include <cmath>
#include <limits>

#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/TextKeys.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "ui/cells/BubbleColors.h"
#include "ui/cells/IMMessageAlbumItem.h"
#include "ui/cells/IMMessagePhotoItem.h"
#include "ui/cells/IMMessageStickerItem.h"
#include "ui/cells/IMMessageVideoItem.h"
#include "ui/cells/IMMessageVoiceRecordItem.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatSenderNames.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

namespace textkey = foundation::textkey;

const QString kAnonymousPrefix = QStringLiteral("anonymous");
const QString kDefaultTimerKey = QStringLiteral("msg_default");
const QString kForwardedKey = QStringLiteral("forwarded");
constexpr double kForeverSeconds = 1261440000;  // forty years of 365 days

std::shared_ptr<DNMRIMRetainMessageServicer> runningRetainServicer() {
  const QString login = LoginManager::instance().loginAccountName();
  if (login.isEmpty()) return nullptr;
  return std::dynamic_pointer_cast<DNMRIMRetainMessageServicer>(
      DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(login));
}

QString unitCount(qint64 value, const QString& unitKey) {
  return MiscUtil::countWithUnit(value, unitKey);
}

// A forwarded-from line (" %@") or a comment heading (the name in bold) made with `before` names
// `now` instead; false when it names neither.
bool renameLine(std::optional<RichText>& line, const QString& before, const QString& now) {
  if (!line) return false;
  const QString forwarded = QStringLiteral(" %1").arg(before);
  bool renamed = false;
  for (RichTextRun& run : line->runs) {
    if (run.text == forwarded) {
      run.text = QStringLiteral(" %1").arg(now);
      renamed = true;
    } else if (run.bold && run.text == before) {
      run.text = now;
      renamed = true;
    }
  }
  return renamed;
}

std::optional<RichText>* itemForwardLine(IMMessageItem* item) {
  if (auto* text = dynamic_cast<IMMessageTextItem*>(item)) return &text->forwardDisplayString;
  if (auto* photo = dynamic_cast<IMMessagePhotoItem*>(item)) return &photo->forwardDisplayString;
  if (auto* album = dynamic_cast<IMMessageAlbumItem*>(item)) return &album->forwardDisplayString;
  if (auto* video = dynamic_cast<IMMessageVideoItem*>(item)) return &video->forwardDisplayString;
  if (auto* voice = dynamic_cast<IMMessageVoiceRecordItem*>(item)) return &voice->forwardDisplayString;
  return nullptr;
}

using Renames = QHash<QString, std::pair<QString, QString>>;

// Gives the row the new names of its sender, forwarded-from origin and quoted sender where it
// shows the names before; true when anything it shows changed.
bool renameRow(BaseMessageViewController& view, IMMessageUIModel& row, const Renames& renamed) {
  const MessageProtocol* record = row.tag.get();
  if (!record) return false;
  bool touched = false;
  bool remeasure = false;
  // An empty name is a row shown without one (a notice): it stays so.
  if (const auto sender = renamed.constFind(record->sender);
      sender != renamed.constEnd() && !row.senderDisplayName.isEmpty() && row.senderDisplayName == sender->first) {
    row.senderDisplayName = sender->second;
    touched = true;
  }
  // The line's origin is not always the record's own (an album's is its first photo's): the line
  // is matched by the name it shows.
  std::optional<RichText>* itemLine = itemForwardLine(row.item.get());
  if (row.forwardFrom || (itemLine && *itemLine))
    for (auto name = renamed.cbegin(); name != renamed.cend(); ++name) {
      const bool onRow = renameLine(row.forwardFrom, name->first, name->second);
      const bool onItem = itemLine && renameLine(*itemLine, name->first, name->second);
      remeasure = remeasure || onRow || onItem;
    }
  if (const std::optional<qint64> quoteId = record->getQuoteGlobalID())
    if (const auto quoted = view.cachedChatByGlobalID(quoteId))
      if (const auto quoter = renamed.constFind(quoted->sender); quoter != renamed.constEnd()) {
        // A text item asks for the name as it lays its quote out; a sticker keeps it.
        if (auto* sticker = dynamic_cast<IMMessageStickerItem*>(row.item.get());
            sticker && sticker->quoteDisplayName == quoter->first)
          sticker->quoteDisplayName = quoter->second;
        remeasure = true;
      }
  if (remeasure && row.item) row.item->clearCachedMediaViews();
  return touched || remeasure;
}

}  // namespace

std::optional<qint64> BaseMessageViewController::senderColourNumber(const QString& accountName) {
  if (accountName.isEmpty() || accountName.startsWith(kAnonymousPrefix)) return 0;
  // The own colour is the account's preference, answered from memory.
  const QString login = LoginManager::instance().loginAccountName();
  if (!login.isEmpty() && accountName == login) return AccountPreferenceManager::instance().getBubbleColor(login);
  return senderNames().colour(accountName);
}

qint64 BaseMessageViewController::getBubbleColorFromAccountName(const QString& accountName) {
  return senderColourNumber(accountName).value_or(0);
}

QColor BaseMessageViewController::senderBubbleColor(const MessageProtocol& record) {
  const std::optional<qint64> number = senderColourNumber(record.sender);
  // Every record asking is noted (not only those waiting): a contact's later change recolours them too.
  if (!record.sender.isEmpty()) {
    if (++colourRowsNoted_ > kColourRowsPruneEvery) pruneColourRows();
    colourRows_[record.sender].insert(&record, record.weak_from_this());
  }
  return StyleUtil::getBubbleColorByNumber(number.value_or(0));
}

void BaseMessageViewController::pruneColourRows() {
  colourRowsNoted_ = 0;
  for (auto account = colourRows_.begin(); account != colourRows_.end();) {
    for (auto it = account->begin(); it != account->end();) it = it->expired() ? account->erase(it) : std::next(it);
    account = account->isEmpty() ? colourRows_.erase(account) : std::next(account);
  }
}

void BaseMessageViewController::senderColoursCame(const QHash<QString, qint64>& colours) {
  const TableBinding& table = tableBinding();
  if (!table.rows) return;
  std::vector<int> changed;
  for (int i = 0; i < table.rows->size(); ++i) {
    const IMMessageUIModelPtr& row = (*table.rows)[i];
    const MessageProtocol* record = row ? row->tag.get() : nullptr;
    if (!record) continue;
    const auto colour = colours.constFind(record->sender);
    if (colour == colours.constEnd()) continue;
    // Only rows built with their sender's colour take it; the record is still the one that asked.
    const auto noted = colourRows_.constFind(record->sender);
    if (noted == colourRows_.constEnd()) continue;
    const auto asked = noted->constFind(record);
    if (asked == noted->constEnd() || asked->lock().get() != record) continue;
    const QColor now = StyleUtil::getBubbleColorByNumber(*colour);
    QColor& shown = row->item ? row->item->maskColor : row->maskColor;
    if (shown == now && row->maskColor == now) continue;
    shown = now;
    row->maskColor = now;
    changed.push_back(i);
  }
  if (!changed.empty() && table.table) table.table->reloadDataForRowIndexes(changed);
}

QColor BaseMessageViewController::getTextColorByMessage(const MessageProtocol& record) const {
  if (record.sender == senderId) return cells::outgoingTextColor();
  if (record.notDecoded()) return palette::secondaryText();
  return palette::mainText();
}

QString BaseMessageViewController::getDisplayNameFromAccountName(const QString& accountName) {
  const QString login = LoginManager::instance().loginAccountName();
  const bool anonymous = accountName.startsWith(kAnonymousPrefix);
  if (const auto servicer = runningRetainServicer()) {
    // What the servicer answers without its database: no name, the own one, an alias; contacts'
    // names from its cache or off the GUI thread through it (senderNames).
    if (accountName.isEmpty() || accountName == login || anonymous)
      return servicer->getDisplayNameFromAccountName(accountName);
    return senderNames().name(accountName).value_or(accountName);
  }
  if (accountName.isNull()) return QStringLiteral("");
  if (!login.isEmpty() && accountName == login) {
    const auto cached = displayNameCache_.constFind(accountName);
    if (cached != displayNameCache_.constEnd()) return *cached;
    const QString own = LoginManager::instance().loginDisplayName();
    // Without a display name yet the account name stands in, uncached, so the name shows once set.
    if (own.isEmpty()) return accountName;
    displayNameCache_.insert(accountName, own);
    return own;
  }
  if (anonymous) return accountName;
  // Until the contact's name is read the account name stands for it.
  return senderNames().name(accountName).value_or(accountName);
}

ChatSenderNames& BaseMessageViewController::senderNames() {
  if (!senderNames_)
    senderNames_ = std::make_unique<ChatSenderNames>(
        [this](const QString& account) { return getDisplayNameFromAccountName(account); },
        [this](const QHash<QString, std::pair<QString, QString>>& renamed) { senderNamesRenamed(renamed); },
        [](const QString& account) -> std::optional<QString> {
          const auto servicer = runningRetainServicer();
          return servicer ? servicer->cachedDisplayName(account) : std::nullopt;
        },
        [this](const QHash<QString, qint64>& colours) { senderColoursCame(colours); },
        [](const QString& account) -> std::optional<qint64> {
          const auto servicer = runningRetainServicer();
          return servicer ? servicer->cachedTextBubbleColor(account) : std::nullopt;
        });
  return *senderNames_;
}

bool BaseMessageViewController::senderNamesPending() const {
  return senderNames_ && senderNames_->pending();
}

void BaseMessageViewController::senderContactChanged(const QString& accountName) {
  if (!senderNames_) return;
  if (accountName.isEmpty())
    senderNames_->refreshAll();
  else
    senderNames_->refresh(accountName);
}

void BaseMessageViewController::senderNamesRenamed(const QHash<QString, std::pair<QString, QString>>& renamed) {
  shownNamesChanged(QSet<QString>(renamed.keyBegin(), renamed.keyEnd()));
  const TableBinding& table = tableBinding();
  if (!table.rows) return;
  std::vector<int> changed;
  for (int i = 0; i < table.rows->size(); ++i)
    if (const IMMessageUIModelPtr& row = (*table.rows)[i]; row && renameRow(*this, *row, renamed)) changed.push_back(i);
  if (changed.empty() || !table.table) return;
  table.table->noteHeightOfRowsWithIndexesChanged(changed);
  table.table->reloadDataForRowIndexes(changed);
}

void BaseMessageViewController::shownNamesChanged(const QSet<QString>& /*accounts*/) {}

QString ChatViewStatics::convertTimerStringByTimeInterval(double x) {
  if (!(x > 0)) return foundation::localized(kDefaultTimerKey);
  const double whole = std::trunc(std::min(x, double(std::numeric_limits<qint64>::max())));
  const qint64 n = static_cast<qint64>(whole);
  if (x < 60) return unitCount(n, textkey::kTimeUnitSecond);
  if (x < 3600) return unitCount(n / 60, textkey::kTimeUnitMinute);
  if (x < 86400) return unitCount(n / 3600, textkey::kTimeUnitHour);
  if (x >= kForeverSeconds) return foundation::localized(textkey::kDoNotDelete);
  if (n >= 604800 && n <= 691199) return unitCount(1, textkey::kTimeUnitWeek);
  return unitCount(n / 86400, textkey::kTimeUnitDay);
}

std::optional<RichText> BaseMessageViewController::createForwardDisplayAttrString(const QString& forwardFrom) {
  if (forwardFrom.isNull()) return std::nullopt;
  RichTextRun run;
  run.text = forwardFrom == QStringLiteral("*") ? foundation::localized(kForwardedKey)
                                                : QStringLiteral(" %1").arg(getDisplayNameFromAccountName(forwardFrom));
  QFont font;
  font.setPixelSize(12);
  RichText text;
  text.font = font;
  run.font = font;
  text.runs.append(run);
  return text;
}
