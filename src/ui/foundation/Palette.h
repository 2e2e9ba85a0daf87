#pragma once
// The interface's colours by role: the one home of each colour value the views draw with.
//
// A role is a hex-digit text DNMR_HEX_<ROLE> (six digits, or eight with the alpha first as
// AARRGGBB, which style sheets read the same way; no "#"), so style sheets and helpers
// that take a hex text splice it into their literals ("color: #" DNMR_HEX_MAIN_TEXT ";"), and a
// colour palette::<role>(), or palette::<role>(alpha) with an alpha from 0 to 1. The colours are
// made by StyleUtil::colorWithHex as the literals were: the opaque form goes through the branded
// edition's substitution (StyleUtil::checkConvertHex, which compares texts case-sensitively, so
// the substituted values keep the case it matches), the alpha form does not.
//
// Lists of colours a user picks from are here too, as hex texts in their order: the bubble
// colours (StyleUtil::getBubbleColorByNumber) and the screen capture's pens. The kanban card
// colours by index stay in DefaultStyle and the avatar colours in core.
#include <QColor>
#include <QString>

#include "ui/foundation/StyleUtil.h"

// Texts
#define DNMR_HEX_MAIN_TEXT "03071A"           // titles, names, body text and dark icon tints
#define DNMR_HEX_SECONDARY_TEXT "8D92A6"      // details under a title: times, counts, descriptions, disabled icons
#define DNMR_HEX_MUTED_TEXT "5C6073"          // sub-headings, version texts and quiet buttons
#define DNMR_HEX_STATUS_TEXT "6C708C"         // a contact's status and the member list's headers
#define DNMR_HEX_COUNT_TEXT "8E93A6"          // the remark field's letter count
#define DNMR_HEX_PROFILE_COUNT_TEXT "908B89"  // the contact profile's letter count
#define DNMR_HEX_WELCOME_TEXT "444444"        // the second line of the empty chat list's welcome
#define DNMR_HEX_NOTE_TAG_TEXT "3D3836"       // the tag of a drawn notice row
#define DNMR_HEX_NOTE_REST_TEXT "707070"      // the text after a drawn notice row's tag
#define DNMR_HEX_EXPIRED_FILE_TEXT "5F5F5F"   // the expired-file notice
#define DNMR_HEX_WHATS_NEW_LINK "0000FF"      // the update window's what's-new link
#define DNMR_HEX_BLACK "000000"               // black texts, and shades over pictures (with an alpha)
#define DNMR_HEX_WHITE "FFFFFF"               // text on filled buttons and pictures, white panels and bubbles

// Backgrounds, fills and lines
#define DNMR_HEX_WINDOW_BACKGROUND "FAFAFA"    // windows, panels, tool bars and list rows
#define DNMR_HEX_SOFT_FILL "F0F1F7"            // fields and search boxes; the hover of list rows
#define DNMR_HEX_SELECTED_BACKGROUND "E6E9F2"  // selected list rows, grey notice boxes and cards
#define DNMR_HEX_SEPARATOR "EBEBEB"            // lines between areas and rows, light borders
#define DNMR_HEX_SEPARATOR_DARK "E5E5E5"       // the pin list's lines; a tile under the pointer
#define DNMR_HEX_HEAD_LINE "E8E8E8"            // the line under a group table's head
#define DNMR_HEX_FIELD_BORDER "D9DBE5"         // borders of search boxes, the line over a group table's head
#define DNMR_HEX_BUTTON_BORDER "B4B8CC"        // borders of outlined buttons, cancel buttons
#define DNMR_HEX_TAG_BADGE "A1A5BF"            // the private sub-group tag
#define DNMR_HEX_MEDIA_BACKDROP "F7F8FC"       // backdrops behind media, input boxes of the add-contact window
#define DNMR_HEX_REACTION_STRIP "F7F7F7"       // the reaction picker's band
#define DNMR_HEX_CHAT_BACKGROUND "EDEDED"      // the message table with no wallpaper
#define DNMR_HEX_IMAGE_PLACEHOLDER "EEF0F5"    // an image not loaded yet
#define DNMR_HEX_BUTTON_PRESSED "F0F1F5"       // a pressed white button in a bubble
#define DNMR_HEX_CHIP_BACKGROUND "F0F2F7"      // a chip in the contact profile
#define DNMR_HEX_PROFILE_BUTTON "F5F6FA"       // the contact profile's round buttons
#define DNMR_HEX_PROGRESS_TRACK "E6E8EF"       // the track of a progress bar
#define DNMR_HEX_MAP_BACKGROUND "DCE6E4"       // a location preview's map area
#define DNMR_HEX_MAP_BORDER "C8D6D3"           // a location preview's frame
#define DNMR_HEX_TOAST_BACKGROUND "262B3F"     // toasts
#define DNMR_HEX_THUMB_MASK "868686"           // the mask over a file's thumbnail
#define DNMR_HEX_THUMB_PRESSED "5E5E5E"        // a pressed thumbnail
#define DNMR_HEX_THUMB_HOVER "8E8E8E"          // a thumbnail under the pointer
#define DNMR_HEX_TILE_REST "F1F1F1"            // a clickable tile at rest
#define DNMR_HEX_TILE_LEFT "F2F2F2"            // a clickable tile the pointer left
#define DNMR_HEX_ROW_HIGHLIGHT "E9FAF7"        // a highlighted contact row
#define DNMR_HEX_WHITE_BOARD "E6E6E6"          // the screen capture's white board
#define DNMR_HEX_SEARCH_MATCH "FFE538"         // the background of a search match
#define DNMR_HEX_SHARE_BACKGROUND "F9F9F9"     // the kanban share panel and its member table
#define DNMR_HEX_PICTURE_PLACEHOLDER "F2F3F7"  // a picture not loaded yet in the Me rows
#define DNMR_HEX_CARD_BORDER_HOVER "C9CEDB"    // the frame of a kanban board tile under the pointer
#define DNMR_HEX_SAFEBOX_CARD_BORDER "D9D9D9"  // the frame of a safe box card
#define DNMR_HEX_KANBAN_BUTTON_HOVER "E4E4E4"  // a kanban list footer's button under the pointer

// Accent, links, progress and gradients
#define DNMR_HEX_ACCENT "00D790"                 // the brand green: links, add and confirm buttons, highlighted names
#define DNMR_HEX_ACCENT_TEXT "0AB87F"            // green notice texts
#define DNMR_HEX_ACCENT_TEXT_HOVER "049F6C"      // a green notice under the pointer
#define DNMR_HEX_OLD_ACCENT "5bc957"             // the kanban name field's line (the branded edition swaps this text)
#define DNMR_HEX_KANBAN_LIST_NAME "286350"       // a kanban list's name on a card page
#define DNMR_HEX_DEEP_GREEN_TEXT "1E8574"        // a deep green text the branded edition swaps
#define DNMR_HEX_KANBAN_EDITING_BORDER "46af57"  // the frame of a card title being edited, marked text
#define DNMR_HEX_GALLERY_SELECTION "3A8DFF"      // the gallery's own reaction and current thumbnail ring
#define DNMR_HEX_STICKER_SELECTED_SEGMENT "98DD9E"  // the sticker window's chosen segment
#define DNMR_HEX_PROGRESS "50C964"                  // progress, selection marks and picked thumbnails
#define DNMR_HEX_PROGRESS_BRANDED "FFA79B"          // the branded edition's picked thumbnails
#define DNMR_HEX_DROP_BORDER "14C7A4"               // the frame of a drop target
#define DNMR_HEX_CALENDAR_MARK "14CB8E"             // the month calendar's today, selection, event dots and range band
#define DNMR_HEX_ROW_FLASH "2FADEA"                 // the highlight over a row
#define DNMR_HEX_SYSTEM_BLUE "007AFF"               // links and the name line of drawn notice rows
#define DNMR_HEX_MENTION_ALL "3D7CF5"               // the avatar of a mention of everyone
#define DNMR_HEX_PANEL_SHADOW "5060DB"              // the shadow of floating panels (with an alpha)
#define DNMR_HEX_GRADIENT_START "34B7FF"            // the application's gradient, first colour
#define DNMR_HEX_GRADIENT_END "00D780"              // the application's gradient, last colour
#define DNMR_HEX_GRADIENT_HOVER_START "25AAF4"      // the gradient under the pointer, first colour
#define DNMR_HEX_GRADIENT_HOVER_END "14B876"        // the gradient under the pointer, last colour
#define DNMR_HEX_GRADIENT_BRANDED_START "FE8E7D"    // the branded edition's gradient, first colour
#define DNMR_HEX_GRADIENT_BRANDED_END "F93534"      // the branded edition's gradient, last colour
#define DNMR_HEX_GRADIENT_BRANDED_HOVER_START "F85F47"  // the branded gradient under the pointer, first colour
#define DNMR_HEX_GRADIENT_BRANDED_HOVER_END "AF2820"    // the branded gradient under the pointer, last colour
#define DNMR_HEX_SEND_HOVER_1 "7de379"                  // the send button's hover gradient, first colour
#define DNMR_HEX_SEND_HOVER_2 "16ADA5"                  // the send button's hover gradient, middle colour
#define DNMR_HEX_SEND_HOVER_3 "5978F4"                  // the send button's hover gradient, last colour
#define DNMR_HEX_SEND_HOVER_BRANDED_2 "FB655B"          // the branded send button's hover gradient, middle colour
#define DNMR_HEX_BRANDED_ACCENT_TEXT "FF1633"           // the branded edition's green notice texts
#define DNMR_HEX_BRANDED_DEEP_TEXT "851e2f"             // the branded edition's deep green texts

// Bubbles and media
#define DNMR_HEX_OUTGOING_MEDIA_MASK "ABEC81"  // the mask over an own message's media
#define DNMR_HEX_BUBBLE_HIGHLIGHT "FFF696"     // a highlighted bubble

// Warnings and danger
#define DNMR_HEX_DANGER "FF0000"                 // drafts, delete and log-out actions, red dots
#define DNMR_HEX_DANGER_HOVER "D91616"           // a red button under the pointer; red marks (with an alpha)
#define DNMR_HEX_DANGER_DISABLED "FF8080"        // a disabled red button
#define DNMR_HEX_BADGE "DC3232"                  // unread badges, block buttons
#define DNMR_HEX_COUNTDOWN "DD3C3C"              // a running self-destruct countdown
#define DNMR_HEX_KANBAN_ALERT "B50000"           // the veil over a kanban card (with an alpha)
#define DNMR_HEX_CALL_TIP_TEXT "ffd166"          // the call window's notice line
#define DNMR_HEX_STICKER_WAITING "8E8E93"        // a sticker set's download button while it waits
#define DNMR_HEX_GALLERY_DISABLED_TEXT "5f6377"  // a disabled gallery button

// Black and white with their own alpha (eight digits, AARRGGBB)
#define DNMR_HEX_INK_STRONG "DE000000"             // titles and body texts of panels drawn in black ink
#define DNMR_HEX_INK_MEDIUM "8A000000"             // secondary texts; the veil behind a progress ring
#define DNMR_HEX_INK_FAINT "66000000"              // quiet texts, tag prefixes; the shade behind a dialog
#define DNMR_HEX_INK_HINT "42000000"               // hints, placeholders, letter counts, dates
#define DNMR_HEX_INK_DETAIL "44000000"             // the safe box's detail texts
#define DNMR_HEX_INK_SHADOW "33000000"             // card shadows, field frames, pressed rows
#define DNMR_HEX_INK_LINE "1A000000"               // thin lines and outlines, the veil over a cover
#define DNMR_HEX_INK_HOVER "0D000000"              // a row under the pointer
#define DNMR_HEX_INK_HOVER_FAINT "0A000000"        // a check-list row under the pointer
#define DNMR_HEX_INK_FIELD "0F000000"              // the forward window's search field
#define DNMR_HEX_WHITE_BUTTON "CCFFFFFF"           // a light button over a chat wallpaper preview
#define DNMR_HEX_TEXT_SELECTION "5A2FADEA"         // selected text in a drawn bubble
#define DNMR_HEX_KANBAN_TEXT_SELECTION "4046af57"  // selected text in a kanban reply
#define DNMR_HEX_UPLOAD_VEIL "6603071A"            // the veil over a post attachment while it uploads
#define DNMR_HEX_DATE_TIP_BACKGROUND "3303071a"    // the band behind a chat's date tip
#define DNMR_HEX_WHITE_VEIL "DEFFFFFF"             // the white veil over a drop target or a stale code
#define DNMR_HEX_STICKER_COVER_VEIL "E6FFFFFF"     // the veil over a sticker set's picture

// Window buttons
#define DNMR_HEX_WINDOW_CLOSE "FF5F57"     // the window's close button
#define DNMR_HEX_WINDOW_MINIMIZE "FEBC2E"  // the window's minimise button
#define DNMR_HEX_WINDOW_ZOOM "28C840"      // the window's zoom button

// The same values under another meaning
// The bubble of a received message (the selected rows' grey).
#define DNMR_HEX_INCOMING_BUBBLE DNMR_HEX_SELECTED_BACKGROUND
// The mask over a received message's media.
#define DNMR_HEX_INCOMING_MEDIA_MASK DNMR_HEX_WHITE
// The mark of the screen capture's picked board.
#define DNMR_HEX_CAPTURE_SELECTED DNMR_HEX_SEND_HOVER_1
// The branded send button's hover gradient, first and last colour.
#define DNMR_HEX_SEND_HOVER_BRANDED_1 DNMR_HEX_GRADIENT_BRANDED_START
#define DNMR_HEX_SEND_HOVER_BRANDED_3 DNMR_HEX_GRADIENT_BRANDED_END
// The read mark of the lighter bubble styles (the gradient's blue).
#define DNMR_HEX_READ_MARK_BLUE DNMR_HEX_GRADIENT_START
// The backdrops of the gallery and of a voice call.
#define DNMR_HEX_GALLERY_BACKGROUND DNMR_HEX_MAIN_TEXT
#define DNMR_HEX_CALL_BACKGROUND DNMR_HEX_MAIN_TEXT

#define DNMR_PALETTE_ROLE(role, hex)                            \
  inline QColor role() {                                        \
    return StyleUtil::colorWithHex(QStringLiteral(hex));        \
  }                                                             \
  inline QColor role(double alpha) {                            \
    return StyleUtil::colorWithHex(QStringLiteral(hex), alpha); \
  }

namespace palette {

DNMR_PALETTE_ROLE(mainText, DNMR_HEX_MAIN_TEXT)
DNMR_PALETTE_ROLE(secondaryText, DNMR_HEX_SECONDARY_TEXT)
DNMR_PALETTE_ROLE(mutedText, DNMR_HEX_MUTED_TEXT)
DNMR_PALETTE_ROLE(statusText, DNMR_HEX_STATUS_TEXT)
DNMR_PALETTE_ROLE(countText, DNMR_HEX_COUNT_TEXT)
DNMR_PALETTE_ROLE(profileCountText, DNMR_HEX_PROFILE_COUNT_TEXT)
DNMR_PALETTE_ROLE(welcomeText, DNMR_HEX_WELCOME_TEXT)
DNMR_PALETTE_ROLE(noteTagText, DNMR_HEX_NOTE_TAG_TEXT)
DNMR_PALETTE_ROLE(noteRestText, DNMR_HEX_NOTE_REST_TEXT)
DNMR_PALETTE_ROLE(expiredFileText, DNMR_HEX_EXPIRED_FILE_TEXT)
DNMR_PALETTE_ROLE(whatsNewLink, DNMR_HEX_WHATS_NEW_LINK)
DNMR_PALETTE_ROLE(black, DNMR_HEX_BLACK)
DNMR_PALETTE_ROLE(white, DNMR_HEX_WHITE)
DNMR_PALETTE_ROLE(windowBackground, DNMR_HEX_WINDOW_BACKGROUND)
DNMR_PALETTE_ROLE(softFill, DNMR_HEX_SOFT_FILL)
DNMR_PALETTE_ROLE(selectedBackground, DNMR_HEX_SELECTED_BACKGROUND)
DNMR_PALETTE_ROLE(separator, DNMR_HEX_SEPARATOR)
DNMR_PALETTE_ROLE(separatorDark, DNMR_HEX_SEPARATOR_DARK)
DNMR_PALETTE_ROLE(headLine, DNMR_HEX_HEAD_LINE)
DNMR_PALETTE_ROLE(fieldBorder, DNMR_HEX_FIELD_BORDER)
DNMR_PALETTE_ROLE(buttonBorder, DNMR_HEX_BUTTON_BORDER)
DNMR_PALETTE_ROLE(tagBadge, DNMR_HEX_TAG_BADGE)
DNMR_PALETTE_ROLE(mediaBackdrop, DNMR_HEX_MEDIA_BACKDROP)
DNMR_PALETTE_ROLE(reactionStrip, DNMR_HEX_REACTION_STRIP)
DNMR_PALETTE_ROLE(chatBackground, DNMR_HEX_CHAT_BACKGROUND)
DNMR_PALETTE_ROLE(imagePlaceholder, DNMR_HEX_IMAGE_PLACEHOLDER)
DNMR_PALETTE_ROLE(buttonPressed, DNMR_HEX_BUTTON_PRESSED)
DNMR_PALETTE_ROLE(chipBackground, DNMR_HEX_CHIP_BACKGROUND)
DNMR_PALETTE_ROLE(profileButton, DNMR_HEX_PROFILE_BUTTON)
DNMR_PALETTE_ROLE(progressTrack, DNMR_HEX_PROGRESS_TRACK)
DNMR_PALETTE_ROLE(mapBackground, DNMR_HEX_MAP_BACKGROUND)
DNMR_PALETTE_ROLE(mapBorder, DNMR_HEX_MAP_BORDER)
DNMR_PALETTE_ROLE(toastBackground, DNMR_HEX_TOAST_BACKGROUND)
DNMR_PALETTE_ROLE(thumbMask, DNMR_HEX_THUMB_MASK)
DNMR_PALETTE_ROLE(thumbPressed, DNMR_HEX_THUMB_PRESSED)
DNMR_PALETTE_ROLE(thumbHover, DNMR_HEX_THUMB_HOVER)
DNMR_PALETTE_ROLE(tileRest, DNMR_HEX_TILE_REST)
DNMR_PALETTE_ROLE(tileLeft, DNMR_HEX_TILE_LEFT)
DNMR_PALETTE_ROLE(rowHighlight, DNMR_HEX_ROW_HIGHLIGHT)
DNMR_PALETTE_ROLE(whiteBoard, DNMR_HEX_WHITE_BOARD)
DNMR_PALETTE_ROLE(searchMatch, DNMR_HEX_SEARCH_MATCH)
DNMR_PALETTE_ROLE(accent, DNMR_HEX_ACCENT)
DNMR_PALETTE_ROLE(calendarMark, DNMR_HEX_CALENDAR_MARK)
DNMR_PALETTE_ROLE(accentText, DNMR_HEX_ACCENT_TEXT)
DNMR_PALETTE_ROLE(accentTextHover, DNMR_HEX_ACCENT_TEXT_HOVER)
DNMR_PALETTE_ROLE(progress, DNMR_HEX_PROGRESS)
DNMR_PALETTE_ROLE(progressBranded, DNMR_HEX_PROGRESS_BRANDED)
DNMR_PALETTE_ROLE(dropBorder, DNMR_HEX_DROP_BORDER)
DNMR_PALETTE_ROLE(rowFlash, DNMR_HEX_ROW_FLASH)
DNMR_PALETTE_ROLE(mentionAll, DNMR_HEX_MENTION_ALL)
DNMR_PALETTE_ROLE(panelShadow, DNMR_HEX_PANEL_SHADOW)
DNMR_PALETTE_ROLE(gradientStart, DNMR_HEX_GRADIENT_START)
DNMR_PALETTE_ROLE(gradientEnd, DNMR_HEX_GRADIENT_END)
DNMR_PALETTE_ROLE(gradientHoverStart, DNMR_HEX_GRADIENT_HOVER_START)
DNMR_PALETTE_ROLE(gradientHoverEnd, DNMR_HEX_GRADIENT_HOVER_END)
DNMR_PALETTE_ROLE(gradientBrandedStart, DNMR_HEX_GRADIENT_BRANDED_START)
DNMR_PALETTE_ROLE(gradientBrandedEnd, DNMR_HEX_GRADIENT_BRANDED_END)
DNMR_PALETTE_ROLE(gradientBrandedHoverStart, DNMR_HEX_GRADIENT_BRANDED_HOVER_START)
DNMR_PALETTE_ROLE(gradientBrandedHoverEnd, DNMR_HEX_GRADIENT_BRANDED_HOVER_END)
DNMR_PALETTE_ROLE(sendHover1, DNMR_HEX_SEND_HOVER_1)
DNMR_PALETTE_ROLE(sendHover2, DNMR_HEX_SEND_HOVER_2)
DNMR_PALETTE_ROLE(sendHover3, DNMR_HEX_SEND_HOVER_3)
DNMR_PALETTE_ROLE(sendHoverBranded2, DNMR_HEX_SEND_HOVER_BRANDED_2)
DNMR_PALETTE_ROLE(outgoingMediaMask, DNMR_HEX_OUTGOING_MEDIA_MASK)
DNMR_PALETTE_ROLE(bubbleHighlight, DNMR_HEX_BUBBLE_HIGHLIGHT)
DNMR_PALETTE_ROLE(danger, DNMR_HEX_DANGER)
DNMR_PALETTE_ROLE(dangerHover, DNMR_HEX_DANGER_HOVER)
DNMR_PALETTE_ROLE(dangerDisabled, DNMR_HEX_DANGER_DISABLED)
DNMR_PALETTE_ROLE(badge, DNMR_HEX_BADGE)
DNMR_PALETTE_ROLE(countdown, DNMR_HEX_COUNTDOWN)
DNMR_PALETTE_ROLE(kanbanAlert, DNMR_HEX_KANBAN_ALERT)
DNMR_PALETTE_ROLE(windowClose, DNMR_HEX_WINDOW_CLOSE)
DNMR_PALETTE_ROLE(windowMinimize, DNMR_HEX_WINDOW_MINIMIZE)
DNMR_PALETTE_ROLE(windowZoom, DNMR_HEX_WINDOW_ZOOM)
DNMR_PALETTE_ROLE(incomingBubble, DNMR_HEX_INCOMING_BUBBLE)
DNMR_PALETTE_ROLE(incomingMediaMask, DNMR_HEX_INCOMING_MEDIA_MASK)
DNMR_PALETTE_ROLE(captureSelected, DNMR_HEX_CAPTURE_SELECTED)
DNMR_PALETTE_ROLE(sendHoverBranded1, DNMR_HEX_SEND_HOVER_BRANDED_1)
DNMR_PALETTE_ROLE(sendHoverBranded3, DNMR_HEX_SEND_HOVER_BRANDED_3)
DNMR_PALETTE_ROLE(inkStrong, DNMR_HEX_INK_STRONG)
DNMR_PALETTE_ROLE(inkMedium, DNMR_HEX_INK_MEDIUM)
DNMR_PALETTE_ROLE(inkFaint, DNMR_HEX_INK_FAINT)
DNMR_PALETTE_ROLE(inkHint, DNMR_HEX_INK_HINT)
DNMR_PALETTE_ROLE(inkShadow, DNMR_HEX_INK_SHADOW)
DNMR_PALETTE_ROLE(inkLine, DNMR_HEX_INK_LINE)
DNMR_PALETTE_ROLE(inkHover, DNMR_HEX_INK_HOVER)
DNMR_PALETTE_ROLE(gallerySelection, DNMR_HEX_GALLERY_SELECTION)
DNMR_PALETTE_ROLE(whiteVeil, DNMR_HEX_WHITE_VEIL)
DNMR_PALETTE_ROLE(uploadVeil, DNMR_HEX_UPLOAD_VEIL)
DNMR_PALETTE_ROLE(textSelection, DNMR_HEX_TEXT_SELECTION)
DNMR_PALETTE_ROLE(systemBlue, DNMR_HEX_SYSTEM_BLUE)
DNMR_PALETTE_ROLE(stickerWaiting, DNMR_HEX_STICKER_WAITING)
DNMR_PALETTE_ROLE(stickerCoverVeil, DNMR_HEX_STICKER_COVER_VEIL)
DNMR_PALETTE_ROLE(shareBackground, DNMR_HEX_SHARE_BACKGROUND)
DNMR_PALETTE_ROLE(kanbanTextSelection, DNMR_HEX_KANBAN_TEXT_SELECTION)
DNMR_PALETTE_ROLE(kanbanButtonHover, DNMR_HEX_KANBAN_BUTTON_HOVER)
DNMR_PALETTE_ROLE(dateTipBackground, DNMR_HEX_DATE_TIP_BACKGROUND)
DNMR_PALETTE_ROLE(callTipText, DNMR_HEX_CALL_TIP_TEXT)
DNMR_PALETTE_ROLE(cardBorderHover, DNMR_HEX_CARD_BORDER_HOVER)

}  // namespace palette

#undef DNMR_PALETTE_ROLE

// A kanban tag with no colour: the last bubble colour, first in the tag list.
#define DNMR_HEX_KANBAN_TAG_NONE "D0D0D0"

namespace palette {

// The bubble colours a user picks, positions 1 to 19.
inline constexpr const char* kBubbleHexes[] = {"FF99B4",
                                               "FFC4C4",
                                               "FFBDFB",
                                               "FFDAF8",
                                               "FFE0AB",
                                               "FBFC8B",
                                               "FFF576",
                                               "DEFC8B",
                                               "C0FFAB",
                                               "A8F2C6",
                                               "98DD9E",
                                               "CBF0F8",
                                               "CBDDF8",
                                               "C2CEFF",
                                               "BBC7E3",
                                               "E7CCFF",
                                               "CDB1FF",
                                               "EFCEA9",
                                               DNMR_HEX_KANBAN_TAG_NONE};
// The screen capture's pen colours in the order of its picker.
inline constexpr const char* kCapturePenHexes[] = {"d62828", "f78000", "fb5407", "fcc049",
                                                   "002f49", "3a86ff", "cfdbd5", DNMR_HEX_WHITE};

}  // namespace palette
