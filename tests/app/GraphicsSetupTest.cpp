// What the process asks of Qt's graphics stack before its application starts: X11's GL
// integration off unless a window needs it, and never against what the user set.
#include <gtest/gtest.h>

#include <QByteArray>
#include <optional>

#include "app/GraphicsSetup.h"

namespace {

// The two variables as a case leaves them; each case starts from its own and restores the
// test process's afterwards.
class GraphicsSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) saved_.push_back(read(name));
  }
  void TearDown() override {
    for (size_t i = 0; i < std::size(kNames); ++i) write(kNames[i], saved_[i]);
  }
  static std::optional<QByteArray> read(const char* name) {
    if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
    return qgetenv(name);
  }
  static void write(const char* name, const std::optional<QByteArray>& value) {
    if (value)
      qputenv(name, *value);
    else
      qunsetenv(name);
  }
  static constexpr const char* kNames[] = {"QT_XCB_GL_INTEGRATION", "QT_QUICK_BACKEND"};
  std::vector<std::optional<QByteArray>> saved_;
};

TEST_F(GraphicsSetupTest, GlStaysOffUnlessAWindowOrTheUserAsksForIt) {
  using Value = std::optional<QByteArray>;
  struct Case {
    const char* what;
    bool openGLWanted;
    Value userGl, userQuick;
    Value gl, quick;
  };
  const Case cases[] = {
      {"nothing asks for GL", false, std::nullopt, std::nullopt, QByteArray("none"), QByteArray("software")},
      {"a window draws with GL", true, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"the user chose an integration", false, QByteArray("xcb_glx"), std::nullopt, QByteArray("xcb_glx"),
       std::nullopt},
      {"the user chose a Quick backend", false, std::nullopt, QByteArray("opengl"), QByteArray("none"),
       QByteArray("opengl")},
  };
  for (const Case& c : cases) {
    write("QT_XCB_GL_INTEGRATION", c.userGl);
    write("QT_QUICK_BACKEND", c.userQuick);
    app::prepareGraphics(c.openGLWanted);
    EXPECT_EQ(read("QT_XCB_GL_INTEGRATION"), c.gl) << c.what;
    EXPECT_EQ(read("QT_QUICK_BACKEND"), c.quick) << c.what;
  }
}

}  // namespace
