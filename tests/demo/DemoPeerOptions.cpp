#include "DemoPeerOptions.h"

#include <QDir>
#include <QFile>

namespace demopeer {

namespace {

// Where scripts/run.sh keeps the demo accounts' password.
QString emulatorFolder() {
  return QDir::homePath() + QStringLiteral("/.cache/dunmar-emulator");
}

QString readPassword(const QString& path, QString* problem) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *problem =
        QStringLiteral("cannot read the password from %1 (start the emulator with scripts/run.sh first)").arg(path);
    return {};
  }
  return QString::fromUtf8(file.readAll()).trimmed();
}

// The message an argument sends; nullopt for an argument that sends none.
std::optional<Step::Kind> messageKind(const QString& arg, bool takesValue) {
  if (!takesValue) return Step::Text;
  static const QList<std::pair<QString, Step::Kind>> kinds = {
      {QStringLiteral("--photo"), Step::Photo}, {QStringLiteral("--album"), Step::Album},
      {QStringLiteral("--gif"), Step::Gif},     {QStringLiteral("--file"), Step::File},
      {QStringLiteral("--video"), Step::Video}, {QStringLiteral("--contact"), Step::ContactCard}};
  for (const auto& [name, kind] : kinds)
    if (arg == name) return kind;
  return std::nullopt;
}

}  // namespace

std::optional<Options> parse(int argc, char** argv, QString* problem) {
  Options options;
  QString passwordFile;
  QString to;
  bool toGroup = false;
  const QStringList args = [&] {
    QStringList list;
    for (int i = 1; i < argc; ++i) list << QString::fromLocal8Bit(argv[i]);
    return list;
  }();
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args.at(i);
    const auto value = [&]() -> std::optional<QString> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args.at(++i);
    };
    const bool takesValue = arg.startsWith(QLatin1String("--"));
    std::optional<QString> given;
    if (takesValue) {
      given = value();
      if (!given) {
        *problem = arg + QStringLiteral(" needs a value");
        return std::nullopt;
      }
    }
    if (arg == QLatin1String("--as")) {
      options.account = given->toLower();
    } else if (arg == QLatin1String("--password")) {
      options.password = *given;
    } else if (arg == QLatin1String("--password-file")) {
      passwordFile = *given;
    } else if (arg == QLatin1String("--code")) {
      options.code = *given;
    } else if (arg == QLatin1String("--home")) {
      options.home = *given;
    } else if (arg == QLatin1String("--to") || arg == QLatin1String("--to-group")) {
      to = arg == QLatin1String("--to") ? given->toLower() : *given;
      toGroup = arg == QLatin1String("--to-group");
    } else if (arg == QLatin1String("--new-group")) {
      to = *given;
      toGroup = true;
      options.steps << Step{Step::NewGroup, *given, *given, true, {}};
    } else if (arg == QLatin1String("--new-secret-chat")) {
      to = *given;
      toGroup = true;
      options.steps << Step{Step::NewSecretChat, *given, *given, true, {}};
    } else if (arg == QLatin1String("--join-qr")) {
      if (!toGroup) {
        *problem = QStringLiteral("--join-qr belongs to a group (--new-secret-chat or --to-group first)");
        return std::nullopt;
      }
      options.steps << Step{Step::JoinQR, *given, to, true, {}};
    } else if (arg == QLatin1String("--members")) {
      if (options.steps.isEmpty() || options.steps.last().kind != Step::NewGroup) {
        *problem = QStringLiteral("--members belongs right after --new-group");
        return std::nullopt;
      }
      options.steps.last().members = given->toLower().split(QLatin1Char(','), Qt::SkipEmptyParts);
    } else if (arg == QLatin1String("--invite") || arg == QLatin1String("--ban") ||
               arg == QLatin1String("--speaking-frequency")) {
      if (!toGroup) {
        *problem = arg + QStringLiteral(" belongs to a group (--to-group or --new-group first)");
        return std::nullopt;
      }
      const bool member = arg != QLatin1String("--speaking-frequency");
      bool number = false;
      if (!member && (given->toInt(&number) < 0 || !number)) {
        *problem = QStringLiteral("--speaking-frequency needs whole seconds");
        return std::nullopt;
      }
      const Step::Kind kind = arg == QLatin1String("--invite") ? Step::Invite
                              : arg == QLatin1String("--ban")  ? Step::Ban
                                                               : Step::SpeakingFrequency;
      options.steps << Step{kind, member ? given->toLower() : *given, to, true, {}};
    } else if (arg == QLatin1String("--conference-attendance")) {
      if (!toGroup) {
        *problem = QStringLiteral("--conference-attendance belongs to a group (--to-group or --new-group first)");
        return std::nullopt;
      }
      if (*given != QLatin1String("1") && *given != QLatin1String("2")) {
        *problem = QStringLiteral("--conference-attendance is 1 (joined) or 2 (left)");
        return std::nullopt;
      }
      options.steps << Step{Step::ConferenceAttendance, *given, to, true, {}};
    } else if (arg == QLatin1String("--moment")) {
      if (given->trimmed().isEmpty()) {
        *problem = QStringLiteral("--moment needs a text");
        return std::nullopt;
      }
      options.steps << Step{Step::Moment, *given, QString(), false, {}};
    } else if (arg == QLatin1String("--post")) {
      if (!toGroup) {
        *problem = QStringLiteral("--post belongs to a group (--to-group first)");
        return std::nullopt;
      }
      if (given->trimmed().isEmpty()) {
        *problem = QStringLiteral("--post needs a text");
        return std::nullopt;
      }
      options.steps << Step{Step::GroupPost, *given, to, true, {}};
    } else if (arg == QLatin1String("--post-album")) {
      if (!toGroup) {
        *problem = QStringLiteral("--post-album belongs to a group (--to-group first)");
        return std::nullopt;
      }
      const std::optional<QString> files = value();
      if (given->trimmed().isEmpty() || !files || files->split(QLatin1Char(','), Qt::SkipEmptyParts).isEmpty()) {
        *problem = QStringLiteral("--post-album needs a name and its pictures, separated by commas");
        return std::nullopt;
      }
      Step step{Step::PostAlbum, *given, to, true, {}};
      step.files = files->split(QLatin1Char(','), Qt::SkipEmptyParts);
      options.steps << step;
    } else if (arg == QLatin1String("--kanban-list")) {
      if (!toGroup || given->trimmed().isEmpty()) {
        *problem = QStringLiteral("--kanban-list needs a title and belongs to a group (--to-group first)");
        return std::nullopt;
      }
      options.steps << Step{Step::KanbanList, *given, to, true, {}};
    } else if (arg == QLatin1String("--safebox-backup")) {
      if (given->isEmpty()) {
        *problem = QStringLiteral("--safebox-backup needs a sync password");
        return std::nullopt;
      }
      options.steps << Step{Step::SafeBoxBackup, *given, QString(), false, {}};
    } else if (arg == QLatin1String("--kanban-due") || arg == QLatin1String("--sticker")) {
      if (to.isEmpty() || toGroup) {
        *problem = arg + QStringLiteral(" goes to a person (--to first)");
        return std::nullopt;
      }
      Step step{Step::Sticker, *given, to, false, {}};
      if (arg == QLatin1String("--kanban-due")) {
        // The title may hold "@" itself: the due date follows the last one.
        const qsizetype at = given->lastIndexOf(QLatin1Char('@'));
        bool number = false;
        step.kind = Step::KanbanDue;
        step.value = given->left(at);
        step.dueMs = at > 0 ? given->mid(at + 1).toLongLong(&number) : 0;
        if (!number || step.dueMs <= 0) {
          *problem = QStringLiteral("--kanban-due needs TITLE@EXPIRY_MS (a title, then milliseconds since 1970)");
          return std::nullopt;
        }
      } else if (given->isEmpty()) {
        *problem = QStringLiteral("--sticker needs a sticker id");
        return std::nullopt;
      }
      options.steps << step;
    } else if (const std::optional<Step::Kind> kind = messageKind(arg, takesValue)) {
      if (to.isEmpty()) {
        *problem = QStringLiteral("say whom it goes to first (--to, --to-group or --new-group)");
        return std::nullopt;
      }
      if (*kind == Step::Album && given->split(QLatin1Char(','), Qt::SkipEmptyParts).size() < 2) {
        *problem = QStringLiteral("--album needs two or more files, separated by commas");
        return std::nullopt;
      }
      if (*kind == Step::ContactCard && toGroup) {
        *problem = QStringLiteral("--contact goes to a person (--to)");
        return std::nullopt;
      }
      const QString value = *kind == Step::Text ? arg : *kind == Step::ContactCard ? given->toLower() : *given;
      options.steps << Step{*kind, value, to, toGroup, {}};
    } else {
      *problem = QStringLiteral("unknown option ") + arg;
      return std::nullopt;
    }
  }
  if (options.account.isEmpty()) {
    *problem = QStringLiteral("--as is required");
    return std::nullopt;
  }
  if (options.password.isEmpty()) {
    const QString fromEnvironment = qEnvironmentVariable("DNMR_EMULATOR_DEMO_PASSWORD");
    options.password = !passwordFile.isEmpty() ? readPassword(passwordFile, problem)
                       : !fromEnvironment.isEmpty()
                           ? fromEnvironment
                           : readPassword(emulatorFolder() + QStringLiteral("/demo-password"), problem);
    if (options.password.isEmpty()) return std::nullopt;
  }
  if (options.home.isEmpty())
    options.home = emulatorFolder() + QStringLiteral("/peers/") + options.account.section(QLatin1Char('@'), 0, 0);
  return options;
}

}  // namespace demopeer
