#include "letters_fixture_support.h"

#include <cctype>

#include "platform/bgi.h"
#include "platform/dosfile.h"
#include "platform/framebuffer.h"
#include "platform/keyboard.h"
#include "platform/pace.h"
#include "shell/state.h"
#include "speech/speech.h"
#include "support/headless_run.h"

namespace letters_test {

void LettersFixture::SetUp() {
  platform::setHost(&host_);
  platform::typeAhead().clear();
  platform::setDataDir(testing_support::quietDataDir());
  ASSERT_TRUE(owl::allocateSpeechBuffers());
  int driver = bgi::EGA, mode = bgi::EGAHI;
  bgi::initgraph(&driver, &mode, "");
  ASSERT_EQ(bgi::graphresult(), bgi::grOk);
  auto &st = owl::state();
  st.voiceFlag = 1;
  st.graphicsDriver = bgi::EGA;
  st.graphicsMode = bgi::EGAHI;
  st.maxX = static_cast<int16_t>(bgi::getmaxx());
  st.maxY = static_cast<int16_t>(bgi::getmaxy());
  st.centreX = static_cast<int16_t>(st.maxX / 2);
  st.centreY = static_cast<int16_t>(st.maxY / 2);
  st.activityKey = 0;
  st.currentLetter = 'A';
  st.letterStyle = owl::LetterStyle::Standard;
  platform::settleDrawing();
  host_.startScript();
  host_.events.clear();
}

void LettersFixture::TearDown() {
  owl::closeSoundLibrary();
  bgi::closegraph();
  owl::releaseSpeechBuffers();
  platform::typeAhead().clear();
  platform::setHost(nullptr);
}

std::vector<std::string> LettersFixture::clips() const {
  std::vector<std::string> out;
  for (const auto &e : host_.of("clip")) {
    const std::string tag = "\"name\":\"";
    const auto at = e.fields.find(tag);
    if (at == std::string::npos) continue;
    std::string name = e.fields.substr(at + tag.size());
    name = name.substr(0, name.find('"'));
    for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out.push_back(name);
  }
  return out;
}

std::vector<int> LettersFixture::tones() const {
  std::vector<int> out;
  for (const auto &e : host_.of("tone")) out.push_back(e.num("hz"));
  return out;
}

std::vector<int> LettersFixture::waits() const {
  std::vector<int> out;
  for (const auto &e : host_.of("wait")) out.push_back(e.num("ms"));
  return out;
}

int LettersFixture::pixel(int x, int y) const {
  const auto &fb = platform::screen();
  return fb.pixels[static_cast<size_t>(y) * fb.width + x];
}

}  // namespace letters_test
