/* Starts a program and prints the milliseconds from fork to the first
 * damage (paint) of its first mapped top-level window, as the X server sees
 * it. Then kills the program. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* Seconds and nanoseconds become one figure, so 2 s and 500000 ns give 2000.5. The monotonic clock
   keeps a change of the system time out of the measurement. */
static double now_ms(void) { struct timespec t; clock_gettime(CLOCK_MONOTONIC, &t); return t.tv_sec * 1e3 + t.tv_nsec / 1e6; }

int main(int argc, char** argv) {
    Display* d = XOpenDisplay(NULL);
    if (!d) { fprintf(stderr, "no display\n"); return 1; }
    int ev_base, err_base;
    if (!XDamageQueryExtension(d, &ev_base, &err_base)) { fprintf(stderr, "no damage\n"); return 1; }
    Window root = DefaultRootWindow(d);
    /* The mask on the root window reports the creation and mapping of its direct children. The
       XSync puts it in force before the fork, so that no early window is missed. */
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    double t0 = now_ms();
    pid_t pid = fork();
    if (pid == 0) { execv(argv[1], argv + 1); _exit(127); }
    Window mapped = 0;
    double tmap = 0, tpaint = 0;
    Damage dmg[64]; Window dw[64]; int nd = 0;
    while (!tpaint) {
        XEvent e; XNextEvent(d, &e);
        /* Damage is watched from creation on, since a watch set up at mapping could come after the
           first paint. */
        if (e.type == CreateNotify && !e.xcreatewindow.override_redirect && nd < 64) {
            dw[nd] = e.xcreatewindow.window;
            dmg[nd++] = XDamageCreate(d, e.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (e.type == MapNotify && !mapped && !e.xmap.override_redirect) {
            mapped = e.xmap.window; tmap = now_ms();
        } else if (e.type == ev_base + XDamageNotify) {
            XDamageNotifyEvent* de = (XDamageNotifyEvent*)&e;
            if (mapped && de->drawable == mapped) tpaint = now_ms();
            /* XDamageReportNonEmpty reports only a change from empty to non-empty. Without this
               emptying, a window damaged before its mapping was seen would send no further event. */
            XDamageSubtract(d, de->damage, None, None);
        }
    }
    printf("%.1f %.1f\n", tmap - t0, tpaint - t0);
    kill(pid, SIGKILL); waitpid(pid, NULL, 0);
    return 0;
}
