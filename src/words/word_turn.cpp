#include "words/word_turn.h"

#include <string>

#include "letters/toolkit.h"
#include "platform/bgi.h"
#include "platform/host.h"
#include "words/word_list.h"

namespace owl {

void logWordTurn() {
  platform::host().logEvent("word", "\"index\":" + std::to_string(wordList().currentIndex) +
                                        ",\"text\":" + platform::jsonString(currentWord()));
}

void drawWordText(int x, int y, int size, int colour, const char *text) {
  useLetterFont(size);
  bgi::setcolor(colour);
  bgi::outtextxy(x, y, text);
}

}  // namespace owl
