/* Measures one start of a windowed program under an X server (Xvfb):
 * the time from start to its first mapped window and to the first picture on
 * the screen that is not one flat colour, its CPU use over a spell of idling, its
 * resident and proportional memory, and the time from an X key event to a
 * changed picture. Prints one line: window_ms picture_ms idle_cpu_pct rss_kb
 * pss_kb key_ms. Built and run by bench/window-probe.
 *
 * usage: window_probe SETTLE_MS IDLE_MS KEYSYM -- COMMAND [ARGS...]
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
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

int main(int argc, char **argv) {
  if (argc < 6 || strcmp(argv[4], "--")) {
    fprintf(stderr, "usage: window_probe SETTLE_MS IDLE_MS KEYSYM -- COMMAND [ARGS...]\n");
    return 2;
  }
  const double settleMs = atof(argv[1]), idleMs = atof(argv[2]);
  Display *d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "window_probe: no X display\n");
    return 2;
  }
  XSetErrorHandler(ignoreErrors);
  Window root, parent, *before = NULL;
  unsigned nBefore = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &before, &nBefore);

  /* What shows on the screen, whichever of the program's windows shows it;
   * the capture buffers are made before the start, so that making them is
   * not counted in the program's time. */
  Grab g, ref;
  const Window screenWindow = DefaultRootWindow(d);
  if (!grabOpen(d, screenWindow, &g) || !grabOpen(d, screenWindow, &ref)) {
    fprintf(stderr, "window_probe: cannot capture the screen\n");
    return 2;
  }
  /* Top-level windows mapped are reported as events, so the probe waits for
   * the program's window without asking the server over and over (which
   * would load the machine while the program starts). */
  XSelectInput(d, screenWindow, SubstructureNotifyMask);
  XSync(d, False);
  const double t0 = nowMs();
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    execvp(argv[5], argv + 5);
    _exit(127);
  }
  double windowMs = -1, pictureMs = -1, keyMs = -1, cpuPct = -1;
  long rss = -1, pss = -1;
  Window w = 0;
  while (!w && nowMs() - t0 < 20000) {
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
  XSelectInput(d, screenWindow, NoEventMask);
  if (!w) goto done;
  windowMs = nowMs() - t0;
  while (nowMs() - t0 < 20000) {
    if (grab(d, screenWindow, &g) && !flat(&g)) {
      pictureMs = nowMs() - t0;
      break;
    }
    sleepMs(0.5);
  }
  /* Settle: the picture unchanged for settleMs. */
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
  kill(-pid, SIGTERM);
  for (int i = 0; i < 100 && waitpid(pid, NULL, WNOHANG) == 0; ++i) sleepMs(20);
  kill(-pid, SIGKILL);
  waitpid(pid, NULL, 0);
  printf("%.1f %.1f %.2f %ld %ld %.1f\n", windowMs, pictureMs, cpuPct, rss, pss, keyMs);
  return 0;
}
