#pragma once
// Forward mode and multi-copy of every chat view: both open the base's select mode with the
// chosen message ticked. Forwarding hands the ticked messages to the base's forward chooser and
// then to its forwarding; copying puts them on the clipboard as one transcript. What differs by
// kind of conversation (the bars over the input, what stands in for the input, senders' names)
// is the view's source's. GUI thread only; the select bar's callbacks hold the view weakly.
#include <QList>
#include <QString>
#include <memory>

class BaseMessageViewController;
class MessageProtocol;
struct ChatMessageSubject;

namespace chatforward {

// Whether the message may be ticked for forwarding: its files are still kept (media within the
// retention period; other kinds always) and a photo row's picture is loaded.
bool mayForward(const ChatMessageSubject& subject);

// The toast of a message that cannot be forwarded: its retention period is over.
void showUnableToForwardToast(BaseMessageViewController& view);

// The clipboard text of the ticked records: the transcript (ui/chat/ChatTranscript.h) with the
// senders named by the view's source.
QString copiedText(BaseMessageViewController& view, const QList<std::shared_ptr<MessageProtocol>>& objects);

}  // namespace chatforward
