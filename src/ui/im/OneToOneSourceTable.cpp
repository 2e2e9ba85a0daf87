// What a chat with one person decides for the shared message table: its room, the row that
// flashes after a jump, quick unsend and ticking by its menu's rules, its menu, quotes, reactions
// (none with a bot) and the links under a file row.
#include "core/foundation/MessageKinds.h"
#include "core/rooms/Contact.h"
#include "ui/im/IMViewCellClicks.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewMessageMenu.h"
#include "ui/im/IMViewQuoteEdit.h"
#include "ui/im/OneToOneSource.h"

chattable::Plan OneToOneSource::tablePlan() const {
  chattable::Plan plan;
  // The address of the view's room pointer, not a copy of it: a room set or replaced later is seen
  // through the same plan, which must not be used after the view is gone.
  plan.room.chatRoom = &view_.roomInfo;
  plan.cells = cells::ChatViewKind::OneToOne;
  plan.estimatesTextHeights = true;
  plan.ticksRows = true;
  plan.albumPhotosTicked = true;
  plan.colorsRowItems = true;
  plan.reactions = true;
  plan.looksUpQuotes = true;
  plan.flashes = true;
  plan.goDownResetsOnShowing = true;
  return plan;
}

// Empty both when no row waits to flash and when the waiting record has no global id.
std::optional<qint64> OneToOneSource::flashedGlobalId() {
  return view_.yellowBGChat ? view_.yellowBGChat->global_id : std::nullopt;
}

// Only the flash that was played is cleared: if row 7 finishes after a new jump has chosen row 9,
// the ids differ and 9 stays waiting.
void OneToOneSource::flashPlayed(qint64 globalId) {
  if (view_.yellowBGChat && view_.yellowBGChat->global_id == globalId) view_.yellowBGChat.reset();
}

bool OneToOneSource::lowestQuickUnsend(const QList<IMMessageUIModelPtr>& rows, int index) {
  IMViewMessageMenu& menu = view_.messageMenu();
  return chattable::lowestAllowed(rows, index,
                                  [&menu](const IMMessageUIModel& row) { return menu.canQuickUnsend(row); });
}

// Each select mode asks its own rule, and a mode not listed here ticks no row.
bool OneToOneSource::rowTickable(qint64 selectMode, const IMMessageUIModelPtr& row) {
  switch (selectMode) {
    case BaseMessageViewController::kSelectForward:
      return imcellclicks::actions().checkModelCanForward(view_, row);
    case BaseMessageViewController::kSelectKanban:
      return imcellclicks::actions().canAddToKanban(view_, row);
    case BaseMessageViewController::kSelectPost:
      return imcellclicks::actions().canPostMessage(view_, row);
    default:
      return false;
  }
}

// One unticked or null photo is enough for false: three photos with two ticked are not a full
// album. Photos are matched by pointer, so a separately read copy does not count. A row that holds
// no Chat, or a Chat without photos, answers true.
bool OneToOneSource::albumFullyTicked(const IMMessageUIModel& row,
                                      const QList<std::shared_ptr<MessageProtocol>>& ticked) {
  if (const ChatPtr chat = std::dynamic_pointer_cast<Chat>(row.tag))
    for (const AlbumMediaPtr& photo : chat->medias)
      if (!photo || !ticked.contains(photo)) return false;
  return true;
}

std::optional<qint64> OneToOneSource::quoteRoomId() {
  return view_.roomInfo ? view_.roomInfo->chatRoomId() : std::nullopt;
}

// Only a request from the welcome tip's bubble is dropped; with bubble false the same row goes on
// to the menu.
void OneToOneSource::openRowMenu(const IMMessageUIModelPtr& row, IMTableCellView* /*cell*/, const QString& selected,
                                 bool bubble) {
  if (bubble && row->msgType == foundation::kTypeHideoutWelcomeTip) return;
  view_.messageMenu().createMenuAndShowByUImodel(immenu::MenuModel{row, nullptr}, selected);
}

// This click does not pass through the menu, so the menu's quote rule is asked here; a row that
// fails it is ignored without notice.
void OneToOneSource::clickQuoteRow(const IMMessageUIModelPtr& row) {
  if (view_.messageMenu().checkModelCanQuote(immenu::MenuModel{row, nullptr}))
    view_.quoteEdit().quoteMessageByObject(row);
}

// The table plan turns reactions on for every peer, so bots are held back here, at call time. An
// unknown peer bars nothing.
bool OneToOneSource::reactionsBarred() {
  const std::shared_ptr<Contact> peer = view_.peerContact();
  return peer && peer->isBotAccount();
}

void OneToOneSource::clickReactionButton(const IMMessageUIModelPtr& row) {
  view_.cellClicks().openReactionPicker(row);
}

void OneToOneSource::clickQuickUnsend(const IMMessageUIModelPtr& row) {
  imcellclicks::actions().quickUnsendByObject(view_, row);
}

void OneToOneSource::clickFileLabel(conversation::FileLabelStep step, const IMMessageUIModelPtr& row, int index) {
  view_.cellClicks().clickFileLabel(step, row, index);
}
