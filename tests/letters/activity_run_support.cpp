#include "activity_run_support.h"

#include <cctype>

#include "platform/font8x8.h"

namespace letters_test {

HeadlessRun runScript(const std::vector<std::string> &script, const std::vector<std::string> &extra,
                      const std::string &dataDir) {
  std::string keys;
  for (const auto &event : script) keys += (keys.empty() ? "" : ";") + event;
  std::vector<std::string> args = {"--keys", keys};
  bool seeded = false;
  for (const auto &a : extra) seeded = seeded || a == "--seed";
  if (!seeded) args.insert(args.end(), {"--seed", "7"});
  args.insert(args.end(), extra.begin(), extra.end());
  return testing_support::runHeadless(args, dataDir);
}

std::vector<std::string> spacedKeys(const std::string &key, int count, int waitMs) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    out.push_back("wait " + std::to_string(waitMs));
    out.push_back("key " + key);
  }
  return out;
}

std::vector<std::string> clipsBetween(const HeadlessRun &run, size_t from, size_t to) {
  std::vector<std::string> out;
  for (size_t i = from; i < run.log.size() && i < to; ++i) {
    if (run.log[i].ev != "clip") continue;
    std::string name = run.log[i].str("name");
    for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name != "TTWELCOME") out.push_back(name);
  }
  return out;
}

std::vector<int> tonesBetween(const HeadlessRun &run, size_t from, size_t to) {
  std::vector<int> out;
  for (size_t i = from; i < to && i < run.log.size(); ++i)
    if (run.log[i].ev == "tone") out.push_back(run.log[i].num("hz"));
  return out;
}

std::vector<int> risingTones(int steps) {
  static const int table[10][2] = {{61, 81},   {124, 164}, {189, 249}, {256, 336}, {325, 425},
                                   {396, 516}, {469, 609}, {544, 704}, {621, 801}, {700, 900}};
  std::vector<int> out;
  for (int i = 0; i < steps; ++i) out.insert(out.end(), {table[i][0], table[i][1]});
  return out;
}

std::vector<int> keysRead(const HeadlessRun &run) {
  return fieldOf(run, "key", "code");
}

std::vector<size_t> indicesOf(const HeadlessRun &run, const std::string &ev) {
  std::vector<size_t> out;
  for (size_t i = 0; i < run.log.size(); ++i)
    if (run.log[i].ev == ev) out.push_back(i);
  return out;
}

std::vector<int> fieldOf(const HeadlessRun &run, const std::string &ev, const std::string &field) {
  std::vector<int> out;
  for (const auto &e : run.log)
    if (e.ev == ev) out.push_back(e.num(field));
  return out;
}

std::vector<std::string> libraryEvents(const HeadlessRun &run) {
  std::vector<std::string> out;
  for (const auto &e : run.log) {
    if (e.ev == "open") out.push_back("open " + e.str("file"));
    if (e.ev == "close") out.push_back("close");
  }
  return out;
}

bool showsText(const testing_support::IndexedFrame &frame, int left, int top,
               const std::string &text, int size) {
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t *rows = platform::glyph8x8(static_cast<unsigned char>(text[i]));
    for (int y = 0; y < 8 * size; ++y) {
      for (int x = 0; x < 8 * size; ++x) {
        const int fx = left + static_cast<int>(i) * 8 * size + x, fy = top + y;
        if (fx < 0 || fy < 0 || fx >= frame.width || fy >= frame.height) return false;
        const bool stroke = rows[y / size] & (0x80 >> (x / size));
        if (stroke != (frame.at(fx, fy) != 0)) return false;
      }
    }
  }
  return true;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace letters_test
