// SPDX-License-Identifier: GPL-3.0-or-later
/* Measures one start of a windowed program under an X server (Xvfb):
 * the time from start to its first mapped window and to the first picture on
 * the screen that is not one flat colour, its CPU use over a spell of idling, its
 * resident and proportional memory, and the time from an X key event to a
 * changed picture. Prints one line: window_ms picture_ms idle_cpu_pct rss_kb
 * pss_kb key_ms. Built and run by bench/window-probe.
 *
 * usage: window_probe [--source SOURCE] SETTLE_MS IDLE_MS KEYSYM -- COMMAND [ARGS...]
 *
 * The idling is measured once the picture has been unchanged for SETTLE_MS;
 * with a PulseAudio SOURCE (the monitor of the sink the program plays into),
 * once the sound has been silent that long too.
 *
 * With --sound it measures instead the time from an X key event to the first
 * sound the program plays for it, as heard on a PulseAudio source (the
 * monitor of a null sink the program plays into):
 *
 *   window_probe --sound SOURCE PRESSES QUIET_MS SETUP_KEYS KEYSYM -- COMMAND [ARGS...]
 *
 * SETUP_KEYS (comma-separated keysyms, "-" for none) are typed once the
 * first picture has settled, each after the screen and the sound have been
 * still for QUIET_MS; then KEYSYM is pressed PRESSES times, each after the
 * same stillness. Prints one line per press: the key-to-sound time in ms and
 * the gaps heard in the sound's first 200 ms (see gapsAfter), or "miss" when
 * nothing was heard within a second.
 *
 * The key and the sound are on one clock: the recording's samples are
 * counted from the start, and each sample is placed on the monotonic clock
 * by the earliest arrival seen for its block (a block cannot arrive before
 * it was played), so the offset is that of the least delayed read.
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <pthread.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* From libXtst; its header is not needed for one call. */
extern int XTestFakeKeyEvent(Display *, unsigned int, Bool, unsigned long);

static double nowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void sleepMs(double ms) {
  struct timespec t = {(time_t)(ms / 1000), (long)((ms - (time_t)(ms / 1000) * 1000) * 1e6)};
  nanosleep(&t, NULL);
}

static int ignoreErrors(Display *d, XErrorEvent *e) {
  (void)d;
  (void)e;
  return 0;
}

/* The topmost viewable top-level window of at least 100x100 that was not there before. */
static Window newWindow(Display *d, Window *before, unsigned nBefore) {
  Window root, parent, *kids = NULL, found = 0;
  unsigned n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) return 0;
  for (unsigned i = 0; i < n; ++i) {
    int old = 0;
    for (unsigned j = 0; j < nBefore; ++j) old |= kids[i] == before[j];
    XWindowAttributes a;
    if (old || !XGetWindowAttributes(d, kids[i], &a)) continue;
    if (a.map_state == IsViewable && a.width >= 100 && a.height >= 100) found = kids[i];
  }
  if (kids) XFree(kids);
  return found;
}

typedef struct {
  XImage *image;
  XShmSegmentInfo shm;
  int w, h;
} Grab;

static int grabOpen(Display *d, Window w, Grab *g) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return 0;
  g->w = a.width;
  g->h = a.height;
  g->image = XShmCreateImage(d, a.visual, a.depth, ZPixmap, NULL, &g->shm, a.width, a.height);
  if (!g->image) return 0;
  g->shm.shmid = shmget(IPC_PRIVATE, g->image->bytes_per_line * g->image->height, IPC_CREAT | 0600);
  g->shm.shmaddr = g->image->data = shmat(g->shm.shmid, NULL, 0);
  g->shm.readOnly = False;
  XShmAttach(d, &g->shm);
  shmctl(g->shm.shmid, IPC_RMID, NULL);
  return 1;
}

static int grab(Display *d, Window w, Grab *g) {
  return XShmGetImage(d, w, g->image, 0, 0, AllPlanes);
}

static size_t grabBytes(const Grab *g) {
  return (size_t)g->image->bytes_per_line * g->image->height;
}

/* One flat colour: the first row is its first pixel over and over, and every
 * other row is the first row (whole rows compared, so a check of a blank
 * screen takes a fraction of a millisecond rather than several). */
static int flat(const Grab *g) {
  const unsigned char *p = (const unsigned char *)g->image->data;
  const int bpp = g->image->bits_per_pixel / 8;
  const size_t row = (size_t)g->w * bpp;
  for (int x = 1; x < g->w; ++x)
    if (memcmp(p + (size_t)x * bpp, p, bpp)) return 0;
  for (int y = 1; y < g->h; ++y)
    if (memcmp(p + (size_t)y * g->image->bytes_per_line, p, row)) return 0;
  return 1;
}

static long cpuTicks(pid_t pid) {
  char path[64], buf[1024];
  snprintf(path, sizeof path, "/proc/%d/stat", pid);
  FILE *f = fopen(path, "r");
  if (!f) return -1;
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = 0;
  char *p = strrchr(buf, ')');
  if (!p) return -1;
  long utime = 0, stime = 0;
  /* fields after ")": state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime
   * stime */
  sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime);
  return utime + stime;
}

static void memory(pid_t pid, long *rss, long *pss) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/smaps_rollup", pid);
  FILE *f = fopen(path, "r");
  *rss = *pss = -1;
  if (!f) return;
  while (fgets(line, sizeof line, f)) {
    sscanf(line, "Rss: %ld", rss);
    sscanf(line, "Pss: %ld", pss);
  }
  fclose(f);
}

/* --- key to sound ------------------------------------------------------- */

enum { kRecRate = 48000, kRecBlock = 48 /* 1 ms */ };

static struct {
  pthread_mutex_t lock;
  short *samples;
  size_t count, capacity;
  double startMs; /* monotonic time of sample 0: the least delayed read */
  int failed;
} rec = {PTHREAD_MUTEX_INITIALIZER, NULL, 0, 0, 1e300, 0};

static void *recordThread(void *arg) {
  const char *source = arg;
  pa_sample_spec format = {PA_SAMPLE_S16LE, kRecRate, 1};
  pa_buffer_attr attr = {(uint32_t)-1, (uint32_t)-1, (uint32_t)-1, (uint32_t)-1, kRecBlock * 2 * 2};
  int error = 0;
  pa_simple *s = pa_simple_new(NULL, "window-probe", PA_STREAM_RECORD, source, "key to sound",
                               &format, NULL, &attr, &error);
  if (!s) {
    fprintf(stderr, "window_probe: cannot record %s: %s\n", source, pa_strerror(error));
    rec.failed = 1;
    return NULL;
  }
  rec.failed = 0;
  short block[kRecBlock];
  for (;;) {
    if (pa_simple_read(s, block, sizeof block, &error) < 0) {
      rec.failed = 1;
      break;
    }
    const double arrived = nowMs();
    pthread_mutex_lock(&rec.lock);
    if (rec.count + kRecBlock > rec.capacity) {
      rec.capacity = rec.capacity ? rec.capacity * 2 : (size_t)kRecRate * 60;
      rec.samples = realloc(rec.samples, rec.capacity * sizeof *rec.samples);
    }
    memcpy(rec.samples + rec.count, block, sizeof block);
    rec.count += kRecBlock;
    const double start = arrived - rec.count * 1000.0 / kRecRate;
    if (start < rec.startMs) rec.startMs = start;
    pthread_mutex_unlock(&rec.lock);
  }
  pa_simple_free(s);
  return NULL;
}

/* Anything above this is sound: silence through the null sink is exact zeros. */
enum { kSoundLevel = 16 };

/* The time of the first sound at or after fromMs, or -1 if none has been
 * recorded yet. */
static double firstSoundAfter(double fromMs) {
  double found = -1;
  pthread_mutex_lock(&rec.lock);
  double i0 = (fromMs - rec.startMs) * kRecRate / 1000.0;
  size_t i = i0 < 0 ? 0 : (size_t)i0;
  for (; i < rec.count; ++i)
    if (abs(rec.samples[i]) > kSoundLevel) {
      found = rec.startMs + i * 1000.0 / kRecRate;
      break;
    }
  pthread_mutex_unlock(&rec.lock);
  return found;
}

/* Gaps in the sound that starts at fromMs: stretches of at least half a
 * millisecond of silence with sound again within 50 ms after them, within the
 * first 200 ms. A sound server that finds a program's stream empty plays
 * exact zeros; a program's own sound seldom stays that quiet so long in its
 * first 200 ms (a filtered or sampled sound crosses zero, it does not stay
 * there), but a sound that holds a pause is counted too. */
static int gapsAfter(double fromMs) {
  enum { kGapMin = kRecRate / 2000, kResume = kRecRate / 20, kSpan = kRecRate / 5 };
  int gaps = 0;
  pthread_mutex_lock(&rec.lock);
  const double i0 = (fromMs - rec.startMs) * kRecRate / 1000.0;
  const size_t first = i0 < 0 ? 0 : (size_t)i0;
  const size_t end = first + kSpan < rec.count ? first + kSpan : rec.count;
  size_t zeros = 0;
  for (size_t i = first; i < end; ++i) {
    if (abs(rec.samples[i]) > kSoundLevel) {
      if (zeros >= kGapMin) ++gaps;
      zeros = 0;
    } else if (++zeros > kResume) {
      break;
    }
  }
  pthread_mutex_unlock(&rec.lock);
  return gaps;
}

/* Whether the last ms of recording were silent. */
static int quietFor(double ms) {
  int quiet = 1;
  pthread_mutex_lock(&rec.lock);
  const size_t n = (size_t)(ms * kRecRate / 1000);
  if (rec.count < n) quiet = 0;
  for (size_t i = rec.count >= n ? rec.count - n : 0; quiet && i < rec.count; ++i)
    quiet = abs(rec.samples[i]) <= kSoundLevel;
  pthread_mutex_unlock(&rec.lock);
  return quiet;
}

/* Waits until the screen and the sound have both been still for ms. */
static void waitStill(Display *d, Window screen, Grab *g, Grab *ref, double ms) {
  const double t0 = nowMs();
  double stableSince = nowMs();
  grab(d, screen, ref);
  while (nowMs() - t0 < 120000) {
    sleepMs(20);
    grab(d, screen, g);
    if (memcmp(g->image->data, ref->image->data, grabBytes(g))) {
      memcpy(ref->image->data, g->image->data, grabBytes(g));
      stableSince = nowMs();
    }
    if (nowMs() - stableSince >= ms && quietFor(ms)) return;
  }
}

static void typeKey(Display *d, const char *keysym) {
  KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysym));
  XTestFakeKeyEvent(d, code, True, 0);
  XSync(d, False);
  sleepMs(30);
  XTestFakeKeyEvent(d, code, False, 0);
  XSync(d, False);
}

/* Ends the program and whatever it started. */
static void stopProgram(pid_t pid) {
  kill(-pid, SIGTERM);
  for (int i = 0; i < 100 && waitpid(pid, NULL, WNOHANG) == 0; ++i) sleepMs(20);
  kill(-pid, SIGKILL);
  waitpid(pid, NULL, 0);
}

/* Starts the command in a process group of its own (its standard output to
 * /dev/null when quiet), saying when in *t0, and waits up to 20 s for the
 * first top-level window it maps (0: none). The windows there before the
 * start are read first and are not the program's; mapped windows are
 * reported as events, so the probe waits for them without asking the server
 * over and over (which would load the machine while the program starts). */
static Window startProgram(Display *d, char **command, int quiet, pid_t *pid, double *t0) {
  const Window screen = DefaultRootWindow(d);
  Window root, parent, *before = NULL;
  unsigned nBefore = 0;
  XQueryTree(d, screen, &root, &parent, &before, &nBefore);
  XSelectInput(d, screen, SubstructureNotifyMask);
  XSync(d, False);
  *t0 = nowMs();
  *pid = fork();
  if (*pid == 0) {
    setpgid(0, 0);
    if (quiet) freopen("/dev/null", "w", stdout);
    execvp(command[0], command);
    _exit(127);
  }
  Window w = 0;
  while (!w && nowMs() - *t0 < 20000) {
    struct pollfd connection = {ConnectionNumber(d), POLLIN, 0};
    if (!XPending(d)) poll(&connection, 1, 10);
    int mapped = 0;
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      mapped |= e.type == MapNotify;
    }
    if (mapped) w = newWindow(d, before, nBefore);
  }
  XSelectInput(d, screen, NoEventMask);
  if (before) XFree(before);
  return w;
}

static int soundMain(int argc, char **argv) {
  if (argc < 9 || strcmp(argv[7], "--")) {
    fprintf(stderr,
            "usage: window_probe --sound SOURCE PRESSES QUIET_MS SETUP_KEYS KEYSYM -- COMMAND\n");
    return 2;
  }
  const char *source = argv[2];
  const int presses = atoi(argv[3]);
  const double quietMs = atof(argv[4]);
  char *setup = argv[5];
  const char *keysym = argv[6];
  Display *d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "window_probe: no X display\n");
    return 2;
  }
  XSetErrorHandler(ignoreErrors);
  pthread_t recorder;
  pthread_create(&recorder, NULL, recordThread, (void *)source);
  for (int i = 0; i < 200 && rec.count == 0; ++i) sleepMs(10);
  if (rec.count == 0) {
    fprintf(stderr, "window_probe: nothing recorded from %s\n", source);
    return 2;
  }
  Grab g, ref;
  const Window screenWindow = DefaultRootWindow(d);
  if (!grabOpen(d, screenWindow, &g) || !grabOpen(d, screenWindow, &ref)) {
    fprintf(stderr, "window_probe: cannot capture the screen\n");
    return 2;
  }
  /* The probe's own output is the measure: the program's goes to /dev/null. */
  pid_t pid;
  double t0;
  const Window w = startProgram(d, argv + 8, 1, &pid, &t0);
  int status = 0;
  if (!w) {
    fprintf(stderr, "window_probe: no window\n");
    status = 1;
    goto done;
  }
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  XSync(d, False);
  if (strcmp(setup, "-"))
    for (char *key = strtok(setup, ","); key; key = strtok(NULL, ",")) {
      waitStill(d, screenWindow, &g, &ref, quietMs);
      typeKey(d, key);
    }
  KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysym));
  /* The first press is not counted: some programs load their sounds on it. */
  for (int i = -1; i < presses && !rec.failed; ++i) {
    waitStill(d, screenWindow, &g, &ref, quietMs);
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
    const double k = nowMs();
    XTestFakeKeyEvent(d, code, True, 0);
    XSync(d, False);
    double heard = -1;
    while (heard < 0 && nowMs() - k < 1000) {
      sleepMs(1);
      heard = firstSoundAfter(k);
    }
    if (heard < 0) sleepMs(300), heard = firstSoundAfter(k); /* blocks still on their way */
    sleepMs(30);
    XTestFakeKeyEvent(d, code, False, 0);
    XSync(d, False);
    int gaps = 0;
    if (heard >= 0) sleepMs(300), gaps = gapsAfter(heard);
    if (i < 0)
      continue;
    else if (heard >= 0 && heard - k < 1000)
      printf("%.2f %d\n", heard - k, gaps);
    else
      printf("miss\n");
    fflush(stdout);
  }
done:
  stopProgram(pid);
  return status;
}

int main(int argc, char **argv) {
  if (argc > 1 && !strcmp(argv[1], "--sound")) return soundMain(argc, argv);
  const char *source = NULL;
  if (argc > 2 && !strcmp(argv[1], "--source")) {
    source = argv[2];
    argc -= 2;
    argv += 2;
  }
  if (argc < 6 || strcmp(argv[4], "--")) {
    fprintf(stderr,
            "usage: window_probe [--source SOURCE] SETTLE_MS IDLE_MS KEYSYM -- COMMAND [ARGS...]\n");
    return 2;
  }
  const double settleMs = atof(argv[1]), idleMs = atof(argv[2]);
  Display *d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "window_probe: no X display\n");
    return 2;
  }
  XSetErrorHandler(ignoreErrors);
  if (source) {
    pthread_t recorder;
    pthread_create(&recorder, NULL, recordThread, (void *)source);
    for (int i = 0; i < 200 && rec.count == 0; ++i) sleepMs(10);
    if (rec.count == 0) {
      fprintf(stderr, "window_probe: nothing recorded from %s\n", source);
      return 2;
    }
  }

  /* What shows on the screen, whichever of the program's windows shows it;
   * the capture buffers are made before the start, so that making them is
   * not counted in the program's time. */
  Grab g, ref;
  const Window screenWindow = DefaultRootWindow(d);
  if (!grabOpen(d, screenWindow, &g) || !grabOpen(d, screenWindow, &ref)) {
    fprintf(stderr, "window_probe: cannot capture the screen\n");
    return 2;
  }
  pid_t pid;
  double t0;
  const Window w = startProgram(d, argv + 5, 0, &pid, &t0);
  double windowMs = -1, pictureMs = -1, keyMs = -1, cpuPct = -1;
  long rss = -1, pss = -1;
  if (!w) goto done;
  windowMs = nowMs() - t0;
  while (nowMs() - t0 < 20000) {
    if (grab(d, screenWindow, &g) && !flat(&g)) {
      pictureMs = nowMs() - t0;
      break;
    }
    sleepMs(0.5);
  }
  /* Settle: the picture unchanged for settleMs, and the sound silent. */
  if (source) {
    waitStill(d, screenWindow, &g, &ref, settleMs);
  } else {
    double stableSince = nowMs();
    grab(d, screenWindow, &ref);
    while (nowMs() - stableSince < settleMs && nowMs() - t0 < 60000) {
      sleepMs(50);
      grab(d, screenWindow, &g);
      if (memcmp(g.image->data, ref.image->data, grabBytes(&g))) {
        memcpy(ref.image->data, g.image->data, grabBytes(&g));
        stableSince = nowMs();
      }
    }
  }
  {
    const long hz = sysconf(_SC_CLK_TCK);
    const long c0 = cpuTicks(pid);
    const double s0 = nowMs();
    sleepMs(idleMs);
    const long c1 = cpuTicks(pid);
    cpuPct = 100.0 * (double)(c1 - c0) / hz / ((nowMs() - s0) / 1000.0);
    memory(pid, &rss, &pss);
  }
  {
    grab(d, screenWindow, &ref);
    KeyCode code = XKeysymToKeycode(d, XStringToKeysym(argv[3]));
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
    const double k0 = nowMs();
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
    XFlush(d);
    while (nowMs() - k0 < 5000) {
      grab(d, screenWindow, &g);
      if (memcmp(g.image->data, ref.image->data, grabBytes(&g))) {
        keyMs = nowMs() - k0;
        break;
      }
    }
  }
done:
  stopProgram(pid);
  printf("%.1f %.1f %.2f %ld %ld %.1f\n", windowMs, pictureMs, cpuPct, rss, pss, keyMs);
  return 0;
}
