#pragma once
// What the chat view base has without a view: its constants, the hooks other work registers
// once, and the helpers that need no view. The base inherits it, so callers name all of it
// through BaseMessageViewController.
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/conversation/Paging.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/cells/RichText.h"
#include "ui/chat/BaseMessageViewControllerSpecialItems.h"
#include "ui/chat/ChatReadCalls.h"

class BVScheduleModel;
class ForwardModel;
class MessageProtocol;
class NoteMessageInfo;
class QMimeData;
namespace database {
class Connection;
}

struct ChatViewStatics {
  // --- Constants ---
  static constexpr int kPageSize = conversation::kPageSize;
  static constexpr int kNewerPage = 0;
  static constexpr int kOlderPage = 1;
  static constexpr int kGoDownButtonSize = 40;
  static constexpr int kPlayerTimerInterval = 1000;
  // Select modes: what the ticked messages are for.
  static constexpr qint64 kSelectForward = 0;
  static constexpr qint64 kSelectDelete = 1;
  static constexpr qint64 kSelectCopy = 2;
  static constexpr qint64 kSelectKanban = 3;
  static constexpr qint64 kSelectPost = 4;
  static constexpr qint64 kSelectAlbum = 5;
  static constexpr int kSelectConfirmViewHeight = 65;
  static constexpr char kScreenShotHideWindowKey[] = "ScreenShotHideWindow";
  static constexpr char kCaptureRegionFileName[] = "captureRegion.jpg";
  // How long the minimised window is given to leave the screen before the grab.
  static constexpr int kCaptureHideDelayMs = 300;
  static constexpr int kBurnNoticeType = 500;  // the changed-burn-time notice, living 10 s
  static constexpr double kBurnNoticeLifeSeconds = 10;
  static const QList<qint64>& burnTimeChoices();  // seconds, in menu order; 0 is off

  // --- Types of the base's operations ---
  using PageRead = std::function<conversation::PageRecords(const conversation::RecordReader& reader)>;
  using PageApply = std::function<void(conversation::PageRecords& page)>;
  using CachedChatCompletion = std::function<void(const std::shared_ptr<MessageProtocol>& record)>;

  // --- What other work registers ---
  // Read marking's engine calls (ui/chat/ChatReadCalls.h), one set for every kind.
  using ReadCalls = chatread::ReadCalls;
  static void setReadCallsForTesting(ReadCalls calls);
  static ReadCalls readCalls();

  // Texts that other work supplies. Kanban: the event line of a kind with the actor's display
  // name, in the chat wording. Notes: the album event line of a kind as seen by an account; the
  // factory builds the note event a row keeps for its click. Until they are set, a notice shows
  // the message's own text and keeps no note event.
  using KanbanContentSource = std::function<QString(int kind, const QJsonObject& payload, const QString& displayName)>;
  using NoteAnnounceSource =
      std::function<QString(int kind, const QJsonObject& payload, const QString& currentAccountName)>;
  using NoteMessageInfoFactory = std::function<std::shared_ptr<NoteMessageInfo>(const QJsonObject& payload)>;
  static void setKanbanContentSource(KanbanContentSource source);
  static void setNoteAnnounceSource(NoteAnnounceSource source);
  static void setNoteMessageInfoFactory(NoteMessageInfoFactory factory);

  // What other work supplies to every chat view: the forwarding and scheduling models (until set:
  // none).
  using ForwardModelFactory = std::function<std::shared_ptr<ForwardModel>()>;
  using ScheduleModelFactory =
      std::function<std::shared_ptr<BVScheduleModel>(std::function<void(const QString& message)> errorAlert)>;
  static void setForwardModelFactory(ForwardModelFactory factory);
  static void setScheduleModelFactory(ScheduleModelFactory factory);

  // Bubble items, the post author's contact and the calendar, from later work; process-wide,
  // registered once at start on the GUI thread. Until each is set: its kind gives no row; post
  // shares name no contact (unless the contact cache holds one); calendar requests are logged and
  // do nothing.
  static void setSpecialRowServices(chatspecial::Services services);
  static const chatspecial::Services& specialRowServices();

  // --- Helpers that need no view ---
  // The markup the attributed confirm shows: runs escaped, with their weight, slant, lines,
  // colour (translucent ones with their alpha), pixel size and paragraph breaks; pictures left out.
  static QString attributedMessageHtml(const RichText& message);
  // Local files or image data.
  static bool dragCarriesFilesOrPicture(const QMimeData* mime);
  static QString convertTimerStringByTimeInterval(double interval);
  // The font and enlarged-emoji flag of a text row (records of kind 0 only): a lone emoji shows at
  // four times the default size; a custom-style font size is used as given (doubled for a lone
  // emoji); HTML rows keep the default.
  static void applyTextRowFont(IMMessageUIModel& model, const MessageProtocol& record);
  // The general builder: a row model with an empty display name and text, the kind and record,
  // and an announcement item with the given text, border, text colour, background and note event.
  static IMMessageUIModelPtr createAnnounceUIModel(const QString& text, const QString& sender,
                                                   std::optional<double> time, int kind,
                                                   const std::shared_ptr<MessageProtocol>& record,
                                                   const QColor& textColor, bool bordered,
                                                   const QColor& backgroundColor,
                                                   const std::shared_ptr<NoteMessageInfo>& noteMessageInfo);
  // "g_" and the id.
  static QString globalIDToCacheKey(qint64 globalId);
  // The read of a lookup, on the caller's thread (never the GUI thread).
  static std::shared_ptr<MessageProtocol> readChatByGlobalID(qint64 globalId, bool isGroup, database::Connection& db);
  // "%@...": a title of 16 characters or more keeps its first 14.
  static QString shortCardTitle(const QString& title);
};
