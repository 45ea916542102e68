// SPDX-License-Identifier: GPL-3.0-or-later
/* The bare responder for bench/window-probe's key-to-sound rig: a window
 * that plays a short click on every key press, through SDL audio with the
 * same device settings as Happy Owl's window host (48 kHz mono, a 128-frame
 * buffer, or FRAMES), and nothing else between the key and the sound. A key seen by the
 * event loop starts the click at the first sample of the next buffer SDL asks
 * for, so what the rig measures for it is half a buffer on average plus what
 * SDL, the sound server and the rig itself add.
 *
 * usage: sound_responder [FRAMES]
 * Built by bench/window-probe: cc sound_responder.c $(pkg-config --cflags --libs sdl2)
 */
#include <SDL.h>
#include <stdlib.h>

static SDL_atomic_t pressed;
static int clickLeft; /* samples of the click still to play (audio thread only) */

static void SDLCALL fill(void *user, Uint8 *stream, int len) {
  (void)user;
  Sint16 *out = (Sint16 *)stream;
  const int frames = len / 2;
  if (SDL_AtomicSet(&pressed, 0)) clickLeft = 48000 / 50; /* 20 ms */
  for (int i = 0; i < frames; ++i) {
    if (clickLeft > 0) {
      out[i] = (clickLeft / 24) % 2 ? 8000 : -8000; /* 1 kHz */
      --clickLeft;
    } else {
      out[i] = 0;
    }
  }
}

int main(int argc, char **argv) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return 1;
  SDL_Window *window = SDL_CreateWindow("bare responder", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, 320, 240, 0);
  SDL_Renderer *renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_AudioSpec want = {0}, have;
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = (Uint16)(argc > 1 ? atoi(argv[1]) : 128);
  want.callback = fill;
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(NULL, 0, &want, &have, 0);
  if (!device) return 1;
  SDL_PauseAudioDevice(device, 0);
  SDL_SetRenderDrawColor(renderer, 40, 120, 200, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  for (;;) {
    SDL_Event e;
    if (!SDL_WaitEvent(&e)) break;
    if (e.type == SDL_QUIT) break;
    if (e.type == SDL_KEYDOWN && !e.key.repeat) SDL_AtomicSet(&pressed, 1);
    if (e.type == SDL_WINDOWEVENT) {
      SDL_RenderClear(renderer);
      SDL_RenderPresent(renderer);
    }
  }
  SDL_CloseAudioDevice(device);
  SDL_Quit();
  return 0;
}
