// SPDX-License-Identifier: GPL-3.0-or-later
// Every file the program and slbtool write goes to a temporary beside it
// first. A link or a file planted beside the output, at a name the writer
// could choose (the output's name, ".part" and the writer's process id, as
// temporaries were once named), is never opened: what it points to keeps
// its bytes, the planted file stays as it was, and the output is written
// whole under its own name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/image_files.h"
#include "platform/wav_file.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

// The build folder: the test program lives in its tests/ folder.
fs::path buildDir() {
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

std::string quote(const std::string &s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string contents(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

bool isWav(const std::string &path) {
  std::vector<int16_t> pcm;
  int rate = 0;
  return platform::readWav16Mono(path, &pcm, &rate) && !pcm.empty();
}

struct Writer {
  const char *what;
  const char *program;                               // in the build folder
  std::vector<std::string> args;                     // "OUT" stands for the output's path
  const char *out;                                   // the output's name
  std::function<bool(const std::string &)> written;  // the output is right
};

TEST(WrittenOutputs, NoWriterOpensAFileOrLinkPlantedAtItsTemporaryName) {
  const std::string data = HAPPYOWL_SOURCE_DIR "/data";
  const std::vector<std::string> headless = {"--headless", "--data",   data,  "--keys",
                                             "wait 500",   "--max-ms", "3000"};
  auto withHeadless = [&](std::vector<std::string> more) {
    more.insert(more.begin(), headless.begin(), headless.end());
    return more;
  };
  const std::vector<Writer> writers = {
      {"slbtool extract",
       "slbtool",
       {"extract", data + "/banger.slb", "BALL", "OUT"},
       "out.wav",
       isWav},
      {"slbtool pack",
       "slbtool",
       {"pack", "OUT", "rec"},
       "out.slb",
       [&](const std::string &p) {  // a library's signature, as the shipped ones
         return contents(p).substr(0, 18) == contents(data + "/banger.slb").substr(0, 18);
       }},
      {"happyowl --screenshot", "happyowl", withHeadless({"--screenshot", "OUT"}), "shot.png",
       [](const std::string &p) {
         platform::RgbImage image;
         return platform::readPng(p, &image, nullptr) && image.width == 640;
       }},
      {"happyowl --dump-indexed", "happyowl", withHeadless({"--dump-indexed", "OUT"}), "shot.pgm",
       [](const std::string &p) {
         platform::GreyImage image;
         return platform::readPgm(p, &image, nullptr) && image.width == 640;
       }},
      {"happyowl --audio", "happyowl", withHeadless({"--audio", "OUT"}), "run.wav", isWav},
      {"happyowl --log", "happyowl", withHeadless({"--log", "OUT"}), "run.jsonl",
       [](const std::string &p) { return contents(p).rfind("{\"t\":", 0) == 0; }},
  };
  for (const Writer &w : writers) {
    const fs::path program = buildDir() / w.program;
    if (!fs::exists(program)) GTEST_SKIP() << program << " is not built";
    for (const bool link : {true, false}) {
      SCOPED_TRACE(std::string(w.what) + (link ? ", a link planted" : ", a file planted"));
      const testing_support::ScratchDir dir("planted");
      std::ofstream(dir.file("victim")) << "precious";
      fs::create_directory(dir.file("rec"));
      std::vector<int16_t> tone(11025);
      for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = int16_t(12000 * std::sin(2 * M_PI * 440 * double(i) / 22050));
      ASSERT_TRUE(platform::writeWav16Mono(dir.file("rec/hi.wav"), tone, 22050));

      // The shell plants at OUT.part$$ and then becomes the writer, whose
      // process id $$ then is.
      const std::string planted = std::string(w.out) + ".part$$";
      std::string cmd = "cd " + quote(dir.path()) + " && " +
                        (link ? "ln -s victim " + planted : "echo planted > " + planted) +
                        " && exec " + quote(program.string());
      for (const std::string &a : w.args) cmd += " " + quote(a == "OUT" ? w.out : a);
      cmd += " > .output 2>&1";
      const int raw = std::system(cmd.c_str());
      const std::string output = contents(dir.file(".output"));
      EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << output;

      EXPECT_TRUE(contents(dir.file("victim")) == "precious") << "the link's target was written";
      const std::string out = dir.file(w.out);
      EXPECT_FALSE(fs::is_symlink(out));
      EXPECT_TRUE(w.written(out)) << output;
      // The mode any new file gets, as the outputs always had: 0666 less the umask.
      const mode_t umaskNow = umask(0);
      umask(umaskNow);
      EXPECT_EQ(fs::status(out).permissions(), fs::perms(0666 & ~umaskNow));
      // Beside the output only what was planted is left: one name with
      // ".part", untouched.
      std::vector<fs::path> parts;
      for (const auto &e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().find(".part") != std::string::npos)
          parts.push_back(e.path());
      EXPECT_EQ(parts.size(), 1u) << output;
      if (parts.size() != 1)
        continue;
      else if (link)
        EXPECT_EQ(fs::read_symlink(parts[0]), "victim");
      else
        EXPECT_EQ(contents(parts[0]), "planted\n");
    }
  }
}

// A library packed to a folder's name is refused for that reason, not as if
// the disk were full, and the folder is left as it was.
TEST(WrittenOutputs, PackToAFolderSaysTheOutputIsAFolder) {
  const fs::path slbtool = buildDir() / "slbtool";
  if (!fs::exists(slbtool)) GTEST_SKIP() << "slbtool is not built";
  const testing_support::ScratchDir dir("packdir");
  fs::create_directory(dir.file("rec"));
  fs::create_directory(dir.file("out.slb"));
  ASSERT_TRUE(
      platform::writeWav16Mono(dir.file("rec/hi.wav"), std::vector<int16_t>(8000, 9000), 22050));
  const std::string cmd = "cd " + quote(dir.path()) + " && " + quote(slbtool.string()) +
                          " pack out.slb rec > .output 2>&1";
  const int raw = std::system(cmd.c_str());
  const std::string output = contents(dir.file(".output"));
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << output;
  EXPECT_NE(output.find("out.slb is a folder"), std::string::npos) << output;
  EXPECT_EQ(output.find("disk"), std::string::npos) << output;
  EXPECT_TRUE(fs::is_empty(dir.file("out.slb")));
}

}  // namespace
