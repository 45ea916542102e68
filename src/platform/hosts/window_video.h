// SPDX-License-Identifier: GPL-3.0-or-later
// What the window host asks of SDL's video before it opens its window: why
// no video started, whether the driver shows a picture at all, whether its
// event wait sleeps, and whether drawing would fall to the CPU.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <string>

namespace platform {

// Why no video could start, naming the usual cause on Linux.
inline std::string noVideoReason(const char *sdlSays) {
  const char *x11 = SDL_getenv("DISPLAY"), *wayland = SDL_getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland))
    return std::string("no display is set (DISPLAY and WAYLAND_DISPLAY are empty; ") + sdlSays +
           ")";
  return sdlSays;
}

// Without a display SDL falls back to drivers that draw nowhere; a window
// there would leave the child looking at nothing, so it counts as no display
// unless asked for by name (as the tests do).
inline bool showsOnAScreen() {
  const char *driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  const bool invisible = !SDL_strcmp(driver, "offscreen") || !SDL_strcmp(driver, "dummy");
  const char *asked = SDL_getenv("SDL_VIDEODRIVER");
  return !invisible || (asked && SDL_strstr(asked, driver));
}

// Drivers whose event wait sleeps until an event comes; on the others SDL's
// wait polls every millisecond.
inline bool hasEventWait(const char *driver) {
  if (!driver) return false;
  for (const char *d : {"x11", "wayland", "windows", "cocoa"})
    if (!SDL_strcmp(driver, d)) return true;
  return false;
}

// Where the only OpenGL is a software rasteriser, an OpenGL renderer costs
// more than it gives: Mesa's rasteriser and its LLVM take tens of megabytes,
// and every present is drawn by the CPU anyway. On Linux a GPU shows as a
// device in /dev/dri; without one the window surface is drawn directly.
inline bool noGpuDevice() {
#ifdef __linux__
  std::error_code error;
  return std::filesystem::directory_iterator("/dev/dri", error) ==
         std::filesystem::directory_iterator();
#else
  return false;
#endif
}

// Whether a renderer draws with the CPU: SDL's software renderer, or OpenGL
// whose driver is a software rasteriser (Mesa's llvmpipe, softpipe, swrast;
// SwiftShader).
inline bool drawsInSoftware(SDL_Renderer *renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (!info.name || SDL_strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char *(SDLCALL *)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned kGlRenderer = 0x1F01;
  const char *name = getString ? reinterpret_cast<const char *>(getString(kGlRenderer)) : nullptr;
  if (!name) return false;
  for (const char *soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader", "swrast"})
    if (SDL_strstr(name, soft)) return true;
  return false;
}

}  // namespace platform
