// The rows the cell draws itself: file rows in their transfer states, the chat views' own text
// kinds with their colour, measured box and links, and the bracketed-tag texts; with renderings.
#include <QTextLayout>
#include <limits>

#include "CellTestSupport.h"
#include "MediaRowStrip.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMTableCellViewShared.h"

using namespace celltest;
using cells::CellKind;

namespace {

// Binds file and text rows and checks their transfer state, measured box, colours and links. Two
// builders make the models: one for file rows, where sender, device, status and age decide between
// upload and download, and one for text rows by kind. Ages are counted back from the network
// clock. Tests that need a running download put their own lambda in place of the real check, and
// the fixture takes it out afterwards. Progress and found links arrive later, so those tests drain
// before they look. The last two tests collect many rows in a strip and save it.
double now() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}

class CellDrawnRowsTest : public CellTest {
 protected:
  // The download check is a hook outside the fixture, and a test may fill it with a lambda that
  // captures its locals by reference. Left in place, it could be called by a later test when those
  // locals are gone.
  void TearDown() override {
    cells::setFileDownloadCheckForTesting({});
    CellTest::TearDown();
  }

  // A file row of the sender with the payload; the record's id and room make its upload key.
  IMMessageUIModelPtr fileRow(const QString& sender, const QString& name, qint64 size, QJsonObject payload = {},
                              int status = 2, int fromDevice = 1, double time = now()) {
    // Added only when absent, so a payload with its own file_name keeps it, and that name may then
    // differ from m->text.
    if (!payload.contains(QStringLiteral("file_name"))) payload.insert(QStringLiteral("file_name"), name);
    auto chat = record<Chat>(8, sender, json(payload));
    // Id 41 and room 7 give the upload key "41-7". Both are fixed, so own uploads built here share
    // one key.
    chat->setID(41);
    chat->chatroomId = 7;
    chat->sendStatus = status;
    // With the login as sender, 1 makes the file an upload from this device, while 0 makes the
    // same file a received one that goes by its payload's file_key.
    chat->fromDevice = fromDevice;
    chat->time = time;
    auto m = model(chat, QStringLiteral("Ann"));
    m->text = name;
    m->fileSize = size;
    m->isOutgoing = sender == kLogin;
    return m;
  }

  IMMessageUIModelPtr textRow(int kind, const QString& text, bool edited = false, const QString& sender = kLogin) {
    auto chat = record<Chat>(kind, sender);
    chat->edited = edited ? 1 : 0;
    auto m = model(chat, QStringLiteral("Ann"));
    m->text = text;
    // Set in pixels rather than points, so that measured widths do not depend on the screen's DPI.
    QFont font;
    font.setPixelSize(14);
    m->textViewFont = font;
    m->isOutgoing = sender == kLogin;
    return m;
  }

  // All four have to agree for true; a half-shown state gives false as well.
  static bool transferViewsShown(const IMTableCellView& cell) {
    return cell.isDownloading() && !cell.cancelImageView->hidden && !cell.progressView->hidden &&
           !cell.fileProgressContentView->hidden;
  }
};

// A unit is left only above 1024, not at it: 1048576 bytes are still 1024.00 KB, and one byte more
// gives 1.00 MB. 1536 / 1024 gives 1.50 KB. The largest qint64 lies just under 8 EB, and two
// decimals round it to 8.00.
TEST_F(CellDrawnRowsTest, FileSizeTextsClimbAUnitOnlyAbove1024) {
  struct Case {
    qint64 bytes;
    const char* text;
  };
  for (const Case& c : {Case{0, "0 bytes"}, Case{1, "1 byte"}, Case{1024, "1024 bytes"}, Case{1025, "1.00 KB"},
                        Case{1536, "1.50 KB"}, Case{1048576, "1024.00 KB"}, Case{1048577, "1.00 MB"},
                        Case{5LL * 1024 * 1024 * 1024, "5.00 GB"}, Case{std::numeric_limits<qint64>::max(), "8.00 EB"}})
    EXPECT_EQ(IMTableCellView::getfileSizeString(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

// Status and age decide together. Status 0 is a running upload while the record is new, but 400
// seconds after the record's time the same status counts as failed. Status 404 fails even at age
// 0; 1 and 2 show neither transfer views nor the fail mark.
TEST_F(CellDrawnRowsTest, OwnUploadShowsTransferOrFailByStatusAndExpiry) {
  struct Case {
    const char* what;
    int status;
    double age;
    bool transfer;
    bool fail;
    const char* label;  // the progress label's key, or null when the step leaves it
  };
  const Case cases[] = {
      {"uploading", 0, 0, true, false, nullptr},
      {"uploaded, not yet published", 1, 0, false, false, nullptr},
      {"upload failed", 404, 0, false, true, "msg_file_not_send"},
      {"sent", 2, 0, false, false, "msg_file_sent"},
      {"pending past its grace", 0, 400, false, true, "msg_file_not_send"},
  };
  for (const Case& c : cases) {
    auto cell = makeCell(CellKind::FileOutgoing);
    cell->setData(fileRow(kLogin, QStringLiteral("plan.pdf"), 2048, {}, c.status, 1, now() - c.age), 1, {});
    EXPECT_EQ(cell->fileKey(), QStringLiteral("41-7")) << c.what;
    EXPECT_EQ(transferViewsShown(*cell), c.transfer) << c.what;
    EXPECT_EQ(!cell->statusLine().failHidden, c.fail) << c.what;
    if (c.label) {
      EXPECT_EQ(cell->progressLabel->text, tr(c.label)) << c.what;
    }
    EXPECT_EQ(cell->fileNameLabel->text, QStringLiteral("plan.pdf"));
    EXPECT_EQ(cell->fileCellSizeLabel->text, QStringLiteral("2.00 KB"));
  }
}

// Direction controls can reorder a name on screen and so disguise its ending. Each one is spelled
// out where it stood, as in [U+202E], which puts 8 visible characters in place of an invisible
// one. Covered are 202A to 202E, the isolates 2066 to 2069 and the marks 200E, 200F and 061C.
TEST_F(CellDrawnRowsTest, BidiControlsInAFileNameShowAsMarks) {
  struct Case {
    QString name, shown;
  };
  const Case cases[] = {
      // Drawn as it is, the first would read "invoiceexe.pdf".
      {QStringLiteral("invoice\u202Efdp.exe"), QStringLiteral("invoice[U+202E]fdp.exe")},
      {QStringLiteral("\u202A\u202B\u202C\u202Da"), QStringLiteral("[U+202A][U+202B][U+202C][U+202D]a")},
      {QStringLiteral("b\u2066\u2067\u2068\u2069"), QStringLiteral("b[U+2066][U+2067][U+2068][U+2069]")},
      {QStringLiteral("\u200E\u200F\u061C.txt"), QStringLiteral("[U+200E][U+200F][U+061C].txt")},
      // Right-to-left letters themselves are no controls.
      {QStringLiteral("\u05E9\u05DC\u05D5\u05DD.pdf"), QStringLiteral("\u05E9\u05DC\u05D5\u05DD.pdf")},
  };
  for (const Case& c : cases) {
    auto cell = makeCell(CellKind::FileIncoming);
    cell->setData(fileRow(QStringLiteral("ann"), c.name, 10), 1, {});
    EXPECT_EQ(cell->fileNameLabel->text, c.shown) << c.name.toStdString();
  }
}

TEST_F(CellDrawnRowsTest, ReceivedFileFollowsTheHubAndGetsItsProgress) {
  QStringList asked;
  bool downloading = true;
  // Captured by reference, so changing the local downloading later changes the answer for the next
  // bind without a new hook.
  cells::setFileDownloadCheckForTesting([&](const QString& key) {
    asked << key;
    return downloading;
  });
  auto cell = makeCell(CellKind::FileIncoming);
  cell->setData(fileRow(QStringLiteral("ann"), QStringLiteral("notes.txt"), 10,
                        QJsonObject{{QStringLiteral("file_key"), QStringLiteral("fk-1")}}),
                1, {});
  EXPECT_EQ(asked, QStringList{QStringLiteral("fk-1")});
  EXPECT_EQ(cell->fileKey(), QStringLiteral("fk-1"));
  EXPECT_TRUE(transferViewsShown(*cell));
  // The download's progress reaches the cell under that key, and only under it.
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post(
      foundation::kVideoDownloadProgressNotification,
      QVariantMap{{QStringLiteral("download_key"), QStringLiteral("other")}, {QStringLiteral("progress"), 0.9}});
  center.post(
      foundation::kVideoDownloadProgressNotification,
      QVariantMap{{QStringLiteral("download_key"), QStringLiteral("fk-1")}, {QStringLiteral("progress"), 0.25}});
  testsupport::drain();
  EXPECT_DOUBLE_EQ(cell->progressView->progress, 0.25);

  // Not downloading now: the views hide. An own file sent from another device is received too.
  downloading = false;
  cell->prepareForReuse();
  // The sender is the login, yet fromDevice is 0, so the key must be fk-2 from the payload and not
  // the upload key 41-7.
  cell->setData(fileRow(kLogin, QStringLiteral("notes.txt"), 10,
                        QJsonObject{{QStringLiteral("file_key"), QStringLiteral("fk-2")}}, 2, 0),
                1, {});
  EXPECT_EQ(cell->fileKey(), QStringLiteral("fk-2"));
  EXPECT_FALSE(transferViewsShown(*cell));

  // A payload without a file key (or no JSON at all) gives none; the hub is not asked.
  asked.clear();
  downloading = true;
  auto broken = fileRow(QStringLiteral("ann"), QStringLiteral("x.bin"), 1);
  broken->tag->setText(QStringLiteral("not json"));
  // No prepareForReuse comes before this bind, so setData itself has to clear the key; otherwise
  // fk-2 would still stand here.
  cell->setData(broken, 1, {});
  EXPECT_TRUE(cell->fileKey().isEmpty());
  EXPECT_FALSE(cell->isDownloading());
  EXPECT_TRUE(asked.isEmpty());
}

TEST_F(CellDrawnRowsTest, ARightPressOnTheFileOpensTheMessageMenuAndOpensNoFile) {
  // Declared before the cell and therefore destroyed after it, so the pointer the cell gets stays
  // valid for the cell's whole life.
  RecordingDelegate delegate;
  auto cell = makeCell(CellKind::FileIncoming);
  cell->setDelegate(&delegate);
  cell->setFrameSize(QSizeF(600, 140));
  cell->setData(fileRow(QStringLiteral("ann"), QStringLiteral("notes.txt"), 10), 1, {});
  ASSERT_TRUE(cell->fileFakeButton && !cell->fileFakeButton->hidden);
  const QPointF onFile = cell->fileFakeButton->frame.center();
  ASSERT_EQ(cell->hitTest(onFile), cells::CellPart::FileFakeButton);
  CellMouseEvent right;
  right.type = CellMouseEvent::Type::RightPress;
  right.pos = onFile;
  right.clickCount = 1;
  cell->mouseEvent(right);
  CellMouseEvent release = right;
  release.type = CellMouseEvent::Type::Release;
  cell->mouseEvent(release);
  // Press and release together may make one call. A file opened on the release would show as a
  // second entry.
  EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("rightClickImage")});
}

// The forwarded line takes 20: the bubble grows from 57 to 77 and the icon moves down from 10 to
// 30. The run's own red gives way to the tint, white for own rows and black for received ones. The
// same cell then takes a file without the line and must return to 57 and 10.
TEST_F(CellDrawnRowsTest, ForwardedLineAndExpiredMask) {
  RichText from;
  RichTextRun run;
  run.text = QStringLiteral("Forwarded from Ann");
  run.color = QColor(Qt::red);
  from.runs.append(run);
  struct Case {
    bool own;
    QColor tint;
  };
  for (const Case& c : {Case{true, Qt::white}, Case{false, Qt::black}}) {
    auto m = fileRow(c.own ? kLogin : QStringLiteral("ann"), QStringLiteral("a.zip"), 5);
    m->forwardFrom = from;
    auto cell = makeCell(c.own ? CellKind::FileOutgoing : CellKind::FileIncoming);
    cell->setData(m, 1, {});
    EXPECT_EQ(*cell->bubbleViewHeightConstraint, 77);
    EXPECT_EQ(*cell->fileIconImageViewTopconstraint, 30);
    EXPECT_FALSE(cell->forwardFromView->hidden);
    EXPECT_EQ(cell->forwardFromNameLabel->shownText(), run.text);
    ASSERT_TRUE(cell->forwardFromNameLabel->attributed);
    EXPECT_EQ(cell->forwardFromNameLabel->attributed->runs.first().color, c.tint);
    EXPECT_EQ(cell->forwardIconImageView->imageName, QStringLiteral("icon_sign_forward"));
    // Tinted: its opaque pixels are the line's colour.
    const QImage icon = cell->forwardIconImageView->image;
    ASSERT_FALSE(icon.isNull());
    bool tinted = false;
    // Partly transparent pixels are passed over; the search ends at the first fully opaque pixel
    // in the tint's colour.
    for (int y = 0; y < icon.height() && !tinted; ++y)
      for (int x = 0; x < icon.width() && !tinted; ++x)
        if (icon.pixelColor(x, y).alpha() == 255) tinted = icon.pixelColor(x, y).rgb() == c.tint.rgb();
    EXPECT_TRUE(tinted);

    // The same cell with a plain, expired file.
    auto plain = fileRow(c.own ? kLogin : QStringLiteral("ann"), QStringLiteral("a.zip"), 5);
    plain->maskType = 1;
    cell->prepareForReuse();
    cell->setData(plain, 1, {});
    EXPECT_EQ(*cell->bubbleViewHeightConstraint, 57);
    EXPECT_EQ(*cell->fileIconImageViewTopconstraint, 10);
    EXPECT_TRUE(cell->forwardFromView->hidden);
    EXPECT_TRUE(cell->forwardFromNameLabel->text.isEmpty());
    EXPECT_FALSE(cell->fileExpiredContentView->hidden);
    EXPECT_FALSE(cell->fileExpriedLabel->hidden);
  }
}

// setTextColor hands the colour on to the labels and leaves the cell's own textColor invalid, so
// the colour in use has to be read from a label.
TEST_F(CellDrawnRowsTest, TextColourFollowsTheLabelsNotTheCell) {
  auto cell = makeCell(CellKind::FileOutgoing);
  cell->setTextColor(Qt::white);
  EXPECT_EQ(cell->fileNameLabel->textColor, QColor(Qt::white));
  EXPECT_EQ(cell->fileCellSizeLabel->textColor, QColor(Qt::white));
  EXPECT_FALSE(cell->textColor.isValid());
}

// Red needs both kind 101 and the edited flag; 101 without the flag gets 03071A, as 5 and 103 do.
TEST_F(CellDrawnRowsTest, TextKindsTakeTheirColourAndMeasuredBox) {
  struct Case {
    int kind;
    bool edited;
    const char* color;
  };
  for (const Case& c :
       {Case{5, false, "03071A"}, Case{101, true, "ff0000"}, Case{103, false, "03071A"}, Case{101, false, "03071A"}}) {
    const QString text = QStringLiteral("Welcome to the hideout, a room only you can see.");
    auto m = textRow(c.kind, text, c.edited);
    auto cell = makeCell(CellKind::Outgoing);
    cell->setData(m, 1, {});
    EXPECT_EQ(cell->textView->string(), text);
    EXPECT_EQ(cell->textView->textColor(), StyleUtil::colorWithHex(QString::fromLatin1(c.color))) << c.kind;
    // Measured with the same emoji fallback as in the cell, as another font would give other
    // widths. The text wraps at 379 and the used rect is widened to whole units: from 0.5 to 300.2
    // gives 301 - 0 = 301, and 10 more makes 311. The height is measured at that rounded width,
    // not at 379, and gets 4 more.
    const QFont font = DefaultStyle::withEmojiFallback(m->textViewFont);
    const QRectF used = StyleUtil::rectForStringDrawing(text, font, 379);
    const double w = std::ceil(used.right()) - std::floor(used.left());
    EXPECT_DOUBLE_EQ(*cell->textViewWidthConstraint, w + 10);
    EXPECT_DOUBLE_EQ(*cell->textViewHeightConstraint, StyleUtil::heightForStringDrawing(text, font, w) + 4);
    EXPECT_LE(*cell->textViewWidthConstraint, 379 + 10);
  }
}

// The search result comes back to the cell later, so matches and formats are read after a drain. A
// result for a text that the cell no longer shows has to be dropped, or the old ranges would
// underline parts of the new text.
TEST_F(CellDrawnRowsTest, LinksAreFoundOffTheGuiThreadAndNeverGoStale) {
  auto cell = makeCell(CellKind::Incoming);
  const QString text = QStringLiteral("See https://example.org/a?b=1 and www.example.com.");
  cell->setData(textRow(5, text, false, QStringLiteral("ann")), 1, {});
  testsupport::drain();
  ASSERT_EQ(cell->matches.size(), 2);
  const QList<QTextLayout::FormatRange> formats = cell->textView->formats();
  ASSERT_EQ(formats.size(), 2);
  EXPECT_EQ(text.mid(formats[0].start, formats[0].length), QStringLiteral("https://example.org/a?b=1"));
  EXPECT_EQ(formats[0].format.anchorHref(), QStringLiteral("https://example.org/a?b=1"));
  EXPECT_EQ(formats[1].format.anchorHref(), QStringLiteral("http://www.example.com"));
  EXPECT_TRUE(formats[0].format.fontUnderline());

  // Rebound to a text without links before the first search ends: nothing of the first stays.
  cell->setData(textRow(5, text, false, QStringLiteral("ann")), 1, {});
  cell->prepareForReuse();
  cell->setData(textRow(5, QStringLiteral("no links here"), false, QStringLiteral("ann")), 1, {});
  testsupport::drain();
  EXPECT_TRUE(cell->matches.isEmpty());
  EXPECT_TRUE(cell->textView->formats().isEmpty());
}

// "[Photo]" is 7 characters long, so the bold run covers 0 to 7 and the second run the other 27 of
// 34. The later pair of brackets lies in the second run and stays plain.
TEST_F(CellDrawnRowsTest, BracketedTagIsBoldUpToTheFirstClosingBracket) {
  auto cell = makeCell(CellKind::Incoming);
  const QString text = QStringLiteral("[Photo] a picture [not shown] here");
  cell->setData(textRow(501, text, false, QStringLiteral("ann")), 1, {});
  const auto formats = cell->textView->formats();
  ASSERT_EQ(formats.size(), 2);
  EXPECT_EQ(formats[0].start, 0);
  EXPECT_EQ(formats[0].length, 7);
  EXPECT_TRUE(formats[0].format.font().bold());
  EXPECT_EQ(formats[0].format.foreground().color(), StyleUtil::colorWithHex(QStringLiteral("3d3836")));
  EXPECT_EQ(formats[1].start, 7);
  EXPECT_EQ(formats[1].length, text.size() - 7);
  EXPECT_FALSE(formats[1].format.font().bold());
  EXPECT_EQ(formats[1].format.foreground().color(), StyleUtil::colorWithHex(QStringLiteral("707070")));
  // The width is measured as if the whole text were bold, though only the tag is. Measured in the
  // regular font, the box could be too narrow for the bold part.
  QFont bold = DefaultStyle::withEmojiFallback(cells::systemFont(14));
  bold.setBold(true);
  const QRectF used = StyleUtil::rectForStringDrawing(text, bold, 379);
  EXPECT_DOUBLE_EQ(*cell->textViewWidthConstraint, std::ceil(used.right()) - std::floor(used.left()) + 10);

  // Without "]": one plain run in the 14-point font, in a colour that shows.
  cell->prepareForReuse();
  // The cell held two runs for the row before, so empty formats also mean that those were removed.
  cell->setData(textRow(507, QStringLiteral("This message kind is not supported"), false, QStringLiteral("ann")), 1,
                {});
  EXPECT_TRUE(cell->textView->formats().isEmpty());
  EXPECT_EQ(cell->textView->font().pixelSize(), 14);
  EXPECT_FALSE(cell->textView->font().bold());
  EXPECT_EQ(cell->textView->textColor().alpha(), 255);
}

TEST_F(CellDrawnRowsTest, RendersFileRowsInTheirStates) {
  mediarows::RowStrip strip;
  const CellRoomInfo peer = roomWith(contact(3, QStringLiteral("ann"), QStringLiteral("Ann Lee")));
  // Returns the cell so that a caller can set its progress after the bind. Received rows need the
  // peer's room info, because a one-to-one row takes its sender's avatar from the contact; own
  // rows do without.
  auto addFile = [&](const IMMessageUIModelPtr& m) {
    const bool own = m->tag->sender == kLogin;
    IMTableCellView* cell = strip.add(host, delegate, own ? CellKind::FileOutgoing : CellKind::FileIncoming, m,
                                      own ? CellRoomInfo{} : peer);
    cell->setTextColor(own ? QColor(Qt::white) : StyleUtil::colorWithHex(QStringLiteral("03071A")));
    return cell;
  };
  // Among the received rows only the contract carries this key, so it alone is drawn as a running
  // download; the other transfer in the strip is the own upload with status 0.
  cells::setFileDownloadCheckForTesting([](const QString& key) { return key == QStringLiteral("downloading"); });
  addFile(fileRow(kLogin, QStringLiteral("Budget 2027.xlsx"), 48'211, {}, 0))->updateProgressViewProgress(0.4);
  addFile(fileRow(kLogin, QStringLiteral("slides.pptx"), 3'500'000, {}, 2));
  addFile(fileRow(kLogin, QStringLiteral("movie.mp4"), 1'200'000'000, {}, 404));
  addFile(fileRow(QStringLiteral("ann"), QStringLiteral("contract.pdf"), 812'000,
                  QJsonObject{{QStringLiteral("file_key"), QStringLiteral("downloading")}}))
      ->updateProgressViewProgress(0.7);
  auto expired = fileRow(QStringLiteral("ann"), QStringLiteral("old-archive.zip"), 77'000);
  expired->maskType = 1;
  addFile(expired);
  RichText from;
  RichTextRun run;
  run.text = QStringLiteral("Forwarded from Ann Lee");
  from.runs.append(run);
  auto forwardedOwn = fileRow(kLogin, QStringLiteral("notes.txt"), 1536);
  forwardedOwn->forwardFrom = from;
  addFile(forwardedOwn);
  auto forwardedIn = fileRow(QStringLiteral("ann"), QStringLiteral("notes.txt"), 1536);
  forwardedIn->forwardFrom = from;
  addFile(forwardedIn);
  addFile(fileRow(QStringLiteral("ann"),
                  QStringLiteral("A very long file name that goes on and on past the bubble — final (3).docx"), 1024));
  addFile(fileRow(kLogin, QStringLiteral("تقرير الربع الثالث النهائي.pdf"), 99));
  addFile(fileRow(QStringLiteral("ann"), QStringLiteral("🎉🎂.png"), 5'000));
  testsupport::drain();
  // The check is that the strip was saved; the rows are not compared with a stored picture.
  EXPECT_FALSE(strip.save(QStringLiteral("DrawnRows_files")).isNull());
}

TEST_F(CellDrawnRowsTest, RendersTextKinds) {
  mediarows::RowStrip strip;
  struct Row {
    int kind;
    const char* text;
    bool edited;
    bool own;
  };
  const Row rows[] = {
      {5, "Welcome! This room is only for you: keep notes, links like https://example.org and files here.", false,
       false},
      {101, "This text was edited and shows in red.", true, true},
      {103, "Short", false, false},
      {101, "שלום, הודעה שנערכה", true, false},
      {501, "[Photo] The picture is hidden in this chat", false, false},
      {502, "[Voice] 0:12", false, true},
      {503, "No bracket in this line at all", false, false},
      {504, "[視頻] 已隱藏 — mixed 文字 and English", false, false},
      {507, "[Unsupported] Update the app to see this message 🙂", false, true},
      {507, "مرحبا [رسالة] غير مدعومة", false, false},
  };
  const CellRoomInfo peer = roomWith(contact(3, QStringLiteral("ann"), QStringLiteral("Ann Lee")));
  for (const Row& r : rows) {
    // The literals are UTF-8 and some hold Hebrew, Arabic, Chinese or emoji. Decoding them with
    // fromLatin1, as the ASCII tables above do, would turn each byte into a character of its own.
    auto m = textRow(r.kind, QString::fromUtf8(r.text), r.edited, r.own ? kLogin : QStringLiteral("ann"));
    strip.add(host, delegate, r.own ? CellKind::Outgoing : CellKind::Incoming, m, r.own ? CellRoomInfo{} : peer);
  }
  testsupport::drain();
  EXPECT_FALSE(strip.save(QStringLiteral("DrawnRows_texts")).isNull());
}

}  // namespace
