// The GIF record read from one GIF object of the GIF service's replies, and the empty-reply rule.
#include "core/giphy/DNMR_AXCGiphy.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Fails quietly: text that does not parse, or whose root is not an object, comes back as an empty
// QJsonObject. A slip in a test literal therefore shows up as missing fields further on, not as a
// parse error here.
QJsonObject object(const char* json) {
  return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The renditions mix plain numbers, numbers written as text and values that are neither, so one
// record exercises each way a size can be read.
TEST(DNMR_AXCGiphyTest, ReadsEveryFieldAndRenditionOfAGifObject) {
  const DNMR_AXCGiphy::Ptr gif = DNMR_AXCGiphy::initWithDictionary(object(R"({
    "id": "abc123", "type": "gif", "url": "https://gifs.example/abc123", "bitly_url": "https://b.example/x",
    "bitly_gif_url": "https://b.example/y", "embed_url": "https://e.example/abc123", "username": "someone",
    "source": "not a url", "rating": "pg", "trending_datetime": "2024-06-17 10:20:30",
    "images": {
      "fixed_height": {"url": "https://m.example/200.gif", "width": "200", "height": 200, "mp4": "https://m.example/200.mp4"},
      "fixed_height_still": {"url": "https://m.example/200_s.gif", "width": 355.5, "height": "200"},
      "fixed_height_downsampled": {"url": "https://m.example/200_d.gif", "width": "x", "height": null},
      "fixed_width": {"url": "https://m.example/w200.gif", "width": 200, "height": "113", "mp4": "https://m.example/w.mp4"},
      "fixed_width_still": {"url": "https://m.example/w200_s.gif"},
      "fixed_width_downsampled": {"url": "https://m.example/w200_d.gif", "width": "1e2", "height": "nan"},
      "original": {"url": "https://m.example/o.gif", "width": "480", "height": "270", "size": "1048576", "frames": 12, "mp4": "https://m.example/o.mp4"},
      "original_still": {"url": "https://m.example/o_s.gif", "width": 480, "height": 270},
      "fixed_height_small": {"url": "https://m.example/100.gif", "width": "178", "height": "100"},
      "downsized_small": {"url": "https://m.example/ds.gif", "width": 240, "height": 135},
      "preview_gif": {"url": "https://m.example/p.gif", "width": "90", "height": "50"}
    }})"));
  EXPECT_EQ(gif->gifID, "abc123");
  EXPECT_EQ(gif->type, "gif");
  EXPECT_EQ(gif->url, QUrl("https://gifs.example/abc123"));
  EXPECT_EQ(gif->bitlyURL, QUrl("https://b.example/x"));
  EXPECT_EQ(gif->bitlyGIFURL, QUrl("https://b.example/y"));
  EXPECT_EQ(gif->embedURL, QUrl("https://e.example/abc123"));
  EXPECT_EQ(gif->username, "someone");
  EXPECT_TRUE(gif->source.isEmpty());  // a text that is no address
  EXPECT_EQ(gif->rating, "pg");
  // Stops the test here if the date was not read, because the next line dereferences the optional.
  ASSERT_TRUE(gif->trendingDateTime);
  // The text carries no time zone. The expected value is built in local time, so the record has to
  // read it as local time too, as seconds since the epoch; a reading as UTC would fail wherever
  // the machine's zone is not UTC.
  EXPECT_EQ(*gif->trendingDateTime, QDateTime(QDate(2024, 6, 17), QTime(10, 20, 30)).toMSecsSinceEpoch() / 1000.0);

  // A width written as text reads as its number.
  EXPECT_EQ(gif->fixedHeightImage.url, QUrl("https://m.example/200.gif"));
  EXPECT_EQ(gif->fixedHeightImage.width, 200.0);
  EXPECT_EQ(gif->fixedHeightImage.height, 200.0);
  EXPECT_EQ(gif->fixedHeightImage.mp4, QUrl("https://m.example/200.mp4"));
  EXPECT_EQ(gif->fixedHeightStillImage.width, 355.5);
  EXPECT_EQ(gif->fixedHeightStillImage.height, 200.0);
  // Width "x" and height null both end as 0, and neither stops the rest of the record from being
  // read.
  EXPECT_EQ(gif->fixedHeightDownsampledImage.width, 0.0);
  EXPECT_EQ(gif->fixedHeightDownsampledImage.height, 0.0);
  EXPECT_EQ(gif->fixedWidthImage.height, 113.0);
  EXPECT_EQ(gif->fixedWidthImage.mp4, QUrl("https://m.example/w.mp4"));
  EXPECT_EQ(gif->fixedWidthStillImage.url, QUrl("https://m.example/w200_s.gif"));
  // This rendition has an address and no sizes: the address is kept and the missing width is 0.
  EXPECT_EQ(gif->fixedWidthStillImage.width, 0.0);
  // Text is read as a floating-point number, exponent included: "1e2" gives 100.
  EXPECT_EQ(gif->fixedWidthDownsampledImage.width, 100.0);
  EXPECT_EQ(gif->fixedWidthDownsampledImage.height, 0.0);  // not a finite number
  EXPECT_EQ(gif->originalImage.width, 480.0);
  EXPECT_EQ(gif->originalImage.size, 1048576u);
  EXPECT_EQ(gif->originalImage.frames, 12u);
  EXPECT_EQ(gif->originalImage.mp4, QUrl("https://m.example/o.mp4"));
  EXPECT_EQ(gif->originalStillImage.url, QUrl("https://m.example/o_s.gif"));
  // Here the field names part from the JSON keys: "fixed_height_small" fills this one and
  // "downsized_small" the next, so a new rendition's key can't be derived from its field name.
  EXPECT_EQ(gif->fixedHeightSmallDownsampledImage.width, 178.0);
  EXPECT_EQ(gif->downsizeSmallDownsampledImage.height, 135.0);
  EXPECT_EQ(gif->preivewGIF.url, QUrl("https://m.example/p.gif"));
  EXPECT_EQ(gif->preivewGIF.width, 90.0);
}

TEST(DNMR_AXCGiphyTest, MissingOrMalformedValuesLeaveTheirFieldsEmpty) {
  for (const char* date :
       {R"({"trending_datetime": "0000-00-00 00:00:00"})", R"({"trending_datetime": "2024-06-17"})",
        R"({"trending_datetime": "2024-06-17T10:20:30Z"})", R"({"trending_datetime": 1718619630})", R"({})"}) {
    // The result is dereferenced unchecked, so even {} has to yield a record. An all-zero date, a
    // date without a time, the ISO form with T and Z, and a plain number all leave the optional
    // unset.
    EXPECT_FALSE(DNMR_AXCGiphy::initWithDictionary(object(date))->trendingDateTime) << date;
  }
  // No renditions at all, or one that is not an object: a record still, every rendition empty.
  for (const char* json : {R"({"id": "x"})", R"({"id": "x", "images": {"fixed_height": "https://m.example/a.gif"}})",
                           R"({"id": "x", "images": []})"}) {
    const DNMR_AXCGiphy::Ptr gif = DNMR_AXCGiphy::initWithDictionary(object(json));
    ASSERT_TRUE(gif) << json;
    EXPECT_EQ(gif->gifID, "x");
    EXPECT_TRUE(gif->fixedHeightImage.url.isEmpty()) << json;
    EXPECT_EQ(gif->fixedHeightImage.width, 0.0);
    EXPECT_EQ(gif->originalImage.size, 0u);
  }
  // Texts where numbers or addresses belong, and the reverse.
  const DNMR_AXCGiphy::Ptr odd = DNMR_AXCGiphy::initWithDictionary(object(
      R"({"id": 42, "url": 7, "images": {"original": {"url": "relative/path.gif", "size": "-5", "frames": "many"}}})"));
  // Conversion goes one way only: text may become a number, but the number 42 does not become the
  // id "42".
  EXPECT_TRUE(odd->gifID.isEmpty());
  EXPECT_TRUE(odd->url.isEmpty());
  // A relative path is a valid QUrl in itself, yet it is dropped, since a rendition's address must
  // be absolute.
  EXPECT_TRUE(odd->originalImage.url.isEmpty());
  // The field is unsigned, so "-5" must become 0 and not wrap round to a huge size.
  EXPECT_EQ(odd->originalImage.size, 0u);
  EXPECT_EQ(odd->originalImage.frames, 0u);
}

// The verdict hangs on "data" alone: an empty array, an empty object, null and a missing key are
// all errors. Neither the status 200 in "meta" nor a refusal's "message" changes the outcome.
TEST(DNMR_AXCGiphyTest, AnEmptyReplyIsTheNoResultsError) {
  struct Case {
    const char* reply;
    bool error;
  };
  const Case cases[] = {
      {R"({"data": []})", true},
      {R"({"data": {}})", true},
      {R"({"meta": {"status": 200}})", true},
      {R"({"data": null})", true},
      {R"({"message": "Invalid authentication credentials"})", true},
      {R"({"data": [{"id": "a"}]})", false},
      {R"({"data": {"id": "a"}})", false},
  };
  for (const Case& c : cases) {
    const std::optional<platform::Error> error =
        DNMR_AXCGiphy::customErrorFromResults(QJsonDocument::fromJson(QByteArray(c.reply)).object());
    // A mismatch ends the test at this case; the replies after it are then not checked.
    ASSERT_EQ(error.has_value(), c.error) << c.reply;
    if (!error) continue;
    EXPECT_EQ(error->domain, DNMR_AXCGiphy::kErrorDomain);
    EXPECT_EQ(error->code, -1);
    // Compares the whole map, so an additional entry in userInfo would fail as well.
    EXPECT_EQ(error->userInfo, (QVariantMap{{"error_message", "No results were found"}}));
  }
}

}  // namespace
