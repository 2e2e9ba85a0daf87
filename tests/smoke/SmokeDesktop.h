#pragma once
// The smoke test's virtual desktop: an X server of its own and xdotool driving the program's
// windows on it (there is no window manager: no frames, no focus but the one set).
#include <QProcess>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

namespace smoke {

class VirtualDisplay {
 public:
  ~VirtualDisplay();
  bool start();
  QString name() const { return name_; }

 private:
  QProcess server_;
  QString name_;
};

class Desktop {
 public:
  explicit Desktop(const VirtualDisplay& display) : display_(display) {}
  // Runs xdotool on the display; true when it succeeded.
  bool xdotool(const QStringList& arguments, QString* output = nullptr) const;
  // The visible windows of a process (its menus' pop-ups among them).
  QSet<QString> visibleWindows(qint64 pid) const;
  QString title(const QString& id) const;
  // The window's place on the screen.
  QRect geometry(const QString& id) const;
  bool focus(const QString& id) const;
  bool type(const QString& text) const;
  bool key(const QString& name) const;
  bool click(const QPoint& at) const;
  bool rightClick(const QPoint& at) const;
  // Presses the left button at `from`, moves to `to` and releases it there.
  bool drag(const QPoint& from, const QPoint& to) const;
  // Moves the pointer without a click (hovering).
  bool pointTo(const QPoint& at) const;

 private:
  const VirtualDisplay& display_;
};

// The pid of the child of `parent` whose program file is named `name`, or 0.
qint64 childProcess(qint64 parent, const QString& name);

}  // namespace smoke
