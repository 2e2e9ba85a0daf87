#pragma once
// English sentence keys whose wording was faulty (a misspelling, a wrong tense, a blank out of
// place): the key stays, as callers and other languages use it, and the English text is the mended
// wording.
#include <QSet>
#include <QString>

namespace testsupport {

inline const QSet<QString>& rewordedEnglishKeys() {
  static const QSet<QString> keys = {
      QStringLiteral("%@ Changed Cover Photo for Album \"%@\""),
      QStringLiteral("%@ add item to %@ album"),
      QStringLiteral("%@ changed %@ album name to %@"),
      QStringLiteral("%@ deleted %@ album"),
      QStringLiteral("%@ deleted item from %@ album"),
      QStringLiteral("%@ dissmiss %@ as admin"),
      QStringLiteral("%@ edited"),
      QStringLiteral("%@ join conference call."),
      QStringLiteral("%@ join the group by QR code"),
      QStringLiteral("%@ leave conference call."),
      QStringLiteral("%@ make %@ group admin"),
      QStringLiteral("%@ reminded you a message"),
      QStringLiteral("A duedate has been added. Would you like to add it to the calendar?"),
      QStringLiteral("A group \"%@\" with the same member already exists. Do you still want to create the group?"),
      QStringLiteral("After setting, the wallpaper of members chat will be changed."),
      QStringLiteral("Allow Remind others"),
      QStringLiteral("Are you sure you want to delete this chat? This action cannot be restored."),
      QStringLiteral("Are you sure you want to mark all conversation as read?"),
      QStringLiteral("Attempts too often, please try again after %@."),
      QStringLiteral("Banned"),
      QStringLiteral("Banned release"),
      QStringLiteral("Broadcast message delivery failed(%@)"),
      QStringLiteral("Delete Fail, try again"),
      QStringLiteral("Delete selected messages ?"),
      QStringLiteral("Designate a owner"),
      QStringLiteral("Do you want to logout? Local data, including account information, contacts and chat history will "
                     "be removed."),
      QStringLiteral("Error:%@"),
      QStringLiteral("From :"),
      QStringLiteral("Gif not found."),
      QStringLiteral("Joint group"),
      QStringLiteral("Limit Frequency of Send Messages"),
      QStringLiteral("Logout from %@"),
      QStringLiteral("Meet any/one of the conditions"),
      QStringLiteral("Moved this card  from \"%1@\" to \"%2@\""),
      QStringLiteral("Multi options copying"),
      QStringLiteral("New Added"),
      QStringLiteral("Open in seperate window"),
      QStringLiteral("Posts (include unread posts) will only be kept for a preset period of time."),
      QStringLiteral("Remove from this  kanban"),
      QStringLiteral("Tap on top right “ + ” to add a album."),
      QStringLiteral("Tap on top right “ + ” to add a post."),
      QStringLiteral("The message will be sent at %1$@ on the %2$@th of every month until %3$@."),
      QStringLiteral("The system will automatically disband the group after standard time (GMT+8), including unread "
                     "messages, is set"),
      QStringLiteral("This action will delete the selected items? Do you want to continue?"),
      QStringLiteral("This tag is no longer exist"),
      QStringLiteral("Unknow"),
      QStringLiteral("Upload fail"),
      QStringLiteral("When deleting a post will also delete the comments. Do you want to continue it?"),
      QStringLiteral("You can save a draft and continue editing it in the next time"),
      QStringLiteral("You have a reminder message:\"%@\""),
      QStringLiteral("You have joined the group %@ ! Start chatting now!"),
      QStringLiteral("You have joined the secret chat %@ ! Start chatting now!"),
      QStringLiteral("You have sent a reminder message that has not been read:\"%@\""),
      QStringLiteral("You haven't created any tag"),
      QStringLiteral("You haven’t sent any Gif yet."),
      QStringLiteral("You havn’t sent any sticker yet."),
      QStringLiteral("You want to call %@"),
      QStringLiteral("has shared \"%@\" kanban with you"),
      QStringLiteral("send a feedback to your message:"),
      QStringLiteral("set period a person can send one message"),
      QStringLiteral("%@ updated; %@ created"),
      QStringLiteral("%@ created"),
      QStringLiteral("%@ updated"),
      QStringLiteral("Non chatroom kanban member"),
      QStringLiteral("Voice Calls"),
  };
  return keys;
}

}  // namespace testsupport
