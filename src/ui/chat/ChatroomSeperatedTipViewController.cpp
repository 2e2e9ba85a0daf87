/*
 * Only hands the parent to QWidget; a non-null parent deletes this widget.
 */
#include "ui/chat/ChatroomSeperatedTipViewController.h"

ChatroomSeperatedTipViewController::ChatroomSeperatedTipViewController(QWidget* parent) : QWidget(parent) {}
