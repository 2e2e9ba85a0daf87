/*
 * Connects the emoji catalogue to its consumers by filling their service tables and hooks with
 * lambdas, which run later when a view asks. Two paths lead to the catalogue: one compares the
 * stored bytes in the user defaults with those last decoded and reuses the decoded list, the other
 * goes through the daily gate of EmojiJsonInfo and may start a download. Views on the cell side
 * take plain entries and the picker takes shared records, so lists are converted where they cross.
 * A download that stored a catalogue is announced through emojiCatalogueChanged.
 */
#include "app/EmojiWiring.h"

#include <QHash>
#include <mutex>

#include "core/emoji/EmojiJsonInfo.h"
#include "core/emoji/EmojiKeys.h"
#include "platform/DispatchQueue.h"
#include "platform/UserDefaults.h"
#include "ui/cells/EmojiFeedbackViewModel.h"
#include "ui/cells/EmojiSearchViewModel.h"
#include "ui/cells/IMFeedbackEmoji.h"
#include "ui/emoji/EmojiCollectionViewController.h"
#include "ui/im/IMViewController.h"
#include "ui/notifications/NotificationListServices.h"

namespace app {

// Null records are dropped, so the result can be shorter than the input and an index into one list
// need not fit the other.
cells::CatalogueEmojiList toCatalogue(const EmojiResourceList& list) {
  cells::CatalogueEmojiList out;
  out.reserve(list.size());
  for (const EmojiResourceDataModelPtr& record : list)
    if (record) out.append({record->value, record->name, record->keywords});
  return out;
}

// Builds new records, with only value, name and keywords set. A round trip through toCatalogue
// therefore never gives back the same pointers; code that needs the original records has to find
// them by value, as the picker's search does.
EmojiResourceList fromCatalogue(const cells::CatalogueEmojiList& list) {
  EmojiResourceList out;
  out.reserve(list.size());
  for (const cells::CatalogueEmoji& entry : list) {
    auto record = EmojiResourceDataModel::fromJson({});
    record->value = entry.value;
    record->name = entry.name;
    record->keywords = entry.keywords;
    out.append(record);
  }
  return out;
}

namespace {

// The catalogue through its daily gate; the day's first ask answers nothing and starts the
// refresh that the gate expects of its caller.
std::optional<EmojiResourceList> catalogueOrRefresh() {
  // Captured by reference and read right after the call, so this relies on the gate running its
  // completion before it returns.
  std::optional<EmojiResourceList> result;
  EmojiJsonInfo().getEmojiJsonInfoWithCompletion(
      [&](std::optional<EmojiResourceList> list) { result = std::move(list); });
  // Bars laid out meanwhile show their badges once the download is stored.
  if (!result)
    EmojiJsonInfo().downloadEmojiJsonInfoWithCompletion([](bool stored) {
      if (stored) cells::emojiCatalogueChanged();
    });
  // Still empty on the ask that started the download: the caller gets the list from a later ask.
  return result;
}

// Every layout of a reaction bar asks, on the GUI thread while the list scrolls: the decoded list
// is kept until the stored catalogue changes. Without a stored one the gate is asked, which
// starts the refresh when it is the day's first ask.
std::optional<cells::CatalogueEmojiList> cachedCatalogue() {
  // Guards the two statics below, which belong together: `decoded` is the outcome of decoding
  // exactly the bytes in `decodedFrom`.
  static std::mutex mutex;
  static QByteArray decodedFrom;
  static std::optional<cells::CatalogueEmojiList> decoded;
  // Read anew on each call: comparing the bytes is how a new catalogue is noticed, so a download
  // needs no call to invalidate the cache.
  const QVariant stored = platform::UserDefaults::standard().objectForKey(emoji::kEmojiJSONInfoKey);
  // A value of another type counts as nothing stored and takes the gate's path.
  const QByteArray bytes = stored.typeId() == QMetaType::QByteArray ? stored.toByteArray() : QByteArray();
  if (bytes.isEmpty()) {
    // The statics stay untouched on this path, so its list is converted again on each call until
    // bytes are stored.
    const std::optional<EmojiResourceList> list = catalogueOrRefresh();
    if (!list) return std::nullopt;
    return toCatalogue(*list);
  }
  std::lock_guard lock(mutex);
  // `decodedFrom` starts empty and `bytes` is not empty here, so the first call with a stored
  // catalogue always decodes.
  if (bytes != decodedFrom) {
    const std::optional<EmojiResourceList> list = EmojiResourceDataModel::decodeList(bytes);
    // A failed decode is kept too, as nullopt beside its bytes: the same unreadable bytes are not
    // decoded again at every layout, only different ones are tried.
    decoded = list ? std::optional(toCatalogue(*list)) : std::nullopt;
    decodedFrom = bytes;
  }
  return decoded;
}

void registerCellCatalogue() {
  cells::EmojiCatalogue catalogue;
  // `done` is called before this returns, so a bar has its answer within the same layout.
  catalogue.getEmojiJsonInfo = [](std::function<void(const std::optional<cells::CatalogueEmojiList>&)> done) {
    done(cachedCatalogue());
  };
  // The first entry with the value decides. An entry without a name and a value that is not listed
  // both give a null string, so the caller cannot tell them apart.
  catalogue.findGIFNameWithValue = [](const QString& value, const cells::CatalogueEmojiList& resource) {
    for (const cells::CatalogueEmoji& entry : resource)
      if (entry.value == value) return entry.name.isNull() ? QString() : entry.name;
    return QString();
  };
  cells::setEmojiCatalogue(std::move(catalogue));
}

// The picker's search and sending are the reaction side's view models.
void registerPickerServices() {
  emojipicker::Services services;
  services.searchEmoji = [](const QString& text, const EmojiResourceList& catalogue,
                            std::function<void(const EmojiResourceList&)> done) {
    // The matches are the picker's own records, found again by value.
    QHash<QString, EmojiResourceDataModelPtr> byValue;
    // The first record of a value wins. If records A and B both have value "x" and the search
    // returns both entries, A is appended twice and B not at all.
    for (const EmojiResourceDataModelPtr& record : catalogue)
      if (record && !byValue.contains(record->value)) byValue.insert(record->value, record);
    EmojiSearchViewModel search;
    // Set before the search starts, and it holds references to locals: it relies on searchEmoji
    // reporting its end before returning, since `search` and `byValue` end with this call.
    search.onSearchEmojiEnd = [&](const cells::CatalogueEmojiList& matches) {
      EmojiResourceList found;
      for (const cells::CatalogueEmoji& entry : matches)
        if (const auto it = byValue.constFind(entry.value); it != byValue.constEnd()) found.append(*it);
      if (done) done(found);
    };
    search.searchEmoji(text, toCatalogue(catalogue));
  };
  services.sendEmojiFeedback = [](bool isGroup, qint64 chatRoomID, const QJsonObject& feedbackInfo,
                                  std::function<void()> ended) {
    // Made on the heap without a parent, because the sending may end after this call has returned;
    // the end handler is what frees it.
    auto* model = new EmojiFeedbackViewModel();
    // The handler is stored in the model it frees, so deleteLater puts the deletion off until the
    // handler has returned.
    model->onSendEmojiFeedbackEnd = [model, ended] {
      if (ended) ended();
      model->deleteLater();
    };
    model->sendEmojiFeedback(isGroup, chatRoomID, feedbackInfo);
  };
  EmojiCollectionViewController::setServices(std::move(services));
}

// The one-to-one chat view's emoji window: the app's only registration of the view's later work.
void registerChatViewEmojiWindow() {
  IMViewController::hook(&imlater::Later::getEmojiJsonInfoWithCompletion) =
      [](IMViewController&, std::function<void(const std::optional<cells::CatalogueEmojiList>&)> done) {
        // The view downloads and asks again itself when the gate answers nothing.
        std::optional<cells::CatalogueEmojiList> result;
        // As in catalogueOrRefresh, the completion has to run before the call returns, because
        // `result` is a local.
        EmojiJsonInfo().getEmojiJsonInfoWithCompletion([&](std::optional<EmojiResourceList> list) {
          if (list) result = toCatalogue(*list);
        });
        done(result);
      };
  IMViewController::hook(&imlater::Later::downloadEmojiJsonInfoWithCompletion) = [](IMViewController&,
                                                                                    std::function<void(bool)> done) {
    EmojiJsonInfo().downloadEmojiJsonInfoWithCompletion([done = std::move(done)](bool stored) {
      // The reaction bars are told before the view's own `done`, and only on success; `done` hears
      // of a failure as well.
      if (stored) cells::emojiCatalogueChanged();
      if (done) done(stored);
    });
  };
  // No recent list (nullopt) stays distinct from an empty one.
  IMViewController::hook(&imlater::Later::getRecentUsedEmoji) =
      [](IMViewController&) -> std::optional<cells::CatalogueEmojiList> {
    const std::optional<EmojiResourceList> recent = EmojiJsonInfo().getRecentUsedEmoji();
    if (!recent) return std::nullopt;
    return toCatalogue(*recent);
  };
  IMViewController::hook(&imlater::Later::makeEmojiCollectionViewController) =
      [](IMViewController&, const imlater::EmojiCollectionRequest& request) -> QWidget* {
    // Created without a parent, so whoever asked for the picker has to place it or own it.
    auto* picker = new EmojiCollectionViewController();
    picker->setEmojiResource(fromCatalogue(request.emojiResource));
    if (request.recentUsedEmojiResource)
      picker->setRecentUsedEmojiResource(fromCatalogue(*request.recentUsedEmojiResource));
    // A missing message or room id becomes 0 here, so the picker cannot tell a missing id from a
    // real 0.
    picker->setEmojiDetailInfoDataModel(std::make_shared<EmojiDetailInfoDataModel>(
        request.selectedEmojiIndex, request.feedbackGlobalID.value_or(0), request.isGroup,
        request.chatRoomID.value_or(0), request.feedbackMsgOwner));
    picker->setEmojiSentCompletion(request.emojiSentCompletion);
    return picker;
  };
  IMViewController::hook(&imlater::Later::reloadRecentViewController) = [](IMViewController&, QWidget* content) {
    // A null widget or one of another class gives null here and is left alone.
    auto* picker = qobject_cast<EmojiCollectionViewController*>(content);
    if (!picker) return;
    // The list is replaced before the reload so that the reload shows it. An absent list is passed
    // on too, whereas at creation the setter is then not called.
    picker->setRecentUsedEmojiResource(EmojiJsonInfo().getRecentUsedEmoji());
    picker->reloadRecentViewController();
  };
}

void registerNotificationListGifs() {
  // Starts from the services already registered and replaces one member, so the others survive.
  // Registering a fresh table after this would drop the GIF look-up.
  notificationlist::Services services = notificationlist::services();
  services.reactionGifName = [](const QString& value, std::function<void(const QString&)> done) {
    // `value` and `done` are copied because the task outlives the caller's references. `done` then
    // runs on the queue's thread, so a receiver that touches widgets must go back to the GUI
    // thread itself.
    platform::DispatchQueue::global()->async([value, done] {
      const std::optional<EmojiResourceList> list = catalogueOrRefresh();
      // Without a catalogue the answer is an empty name rather than silence, so the row is not
      // left waiting.
      if (done) done(list ? EmojiJsonInfo::findGIFNameWithValue(value, *list) : QString());
    });
  };
  notificationlist::setServices(std::move(services));
}

}  // namespace

void warmEmojiCatalogue() {
  // The returned list is dropped: the call is made for the refresh it may start.
  platform::DispatchQueue::global()->async([] { catalogueOrRefresh(); });
}

void installEmojiServices() {
  registerCellCatalogue();
  registerPickerServices();
  registerChatViewEmojiWindow();
  registerNotificationListGifs();
}

}  // namespace app
