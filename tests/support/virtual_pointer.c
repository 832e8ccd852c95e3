// SPDX-License-Identifier: GPL-3.0-or-later
// A pointer for the end-to-end tests on a Wayland compositor. A headless
// compositor has no pointer at all, and moving its cursor by command never
// reaches a client with a button held; a virtual pointer is a real device.
// wlroots compositors offer virtual pointers to clients; KDE's offers its
// fake input instead (to clients it trusts, or to all with its permission
// checks off), which this speaks where there is no virtual pointer.
//
//   virtual_pointer WIDTH HEIGHT
//
// WIDTH x HEIGHT is the compositor's layout in logical pixels. Commands come
// one a line on stdin, and each is answered with "ok" once the compositor
// has received it:
//
//   move X Y      the pointer to (X, Y) in the layout
//   down B        press button B (1 left, 2 middle, 3 right)
//   up B          release it
//   path HZ N     the next N lines ("X Y") are moves, sent at HZ on an
//                 absolute clock without waiting for the compositor between
//                 them (a late move goes out at once and is counted); the
//                 answer, once the compositor has received them all, is
//                 "ok LATE SECONDS" (late moves, time from first to last)
//   key CODE      press and release the key of evdev code CODE (KWin's fake
//                 input only: on wlroots compositors the tests type with wtype)
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#ifdef TORVELIN_FAKE_INPUT
#include "fake-input-client-protocol.h"
#endif

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

static struct wl_seat *seat;
static struct zwlr_virtual_pointer_manager_v1 *manager;
static struct zwlr_virtual_pointer_v1 *pointer;
#ifdef TORVELIN_FAKE_INPUT
static struct org_kde_kwin_fake_input *fake_input;
#endif
static uint32_t width, height;
#ifdef TORVELIN_FAKE_INPUT
// Keys came with version 4 of KWin's fake input.
static const uint32_t FAKE_INPUT_KEYS = 4;
static uint32_t fake_input_version;
#endif

static void global(void *data, struct wl_registry *registry, uint32_t name,
                   const char *interface, uint32_t version)
{
    (void)data;
    if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
#ifdef TORVELIN_FAKE_INPUT
    else if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 3) {
        fake_input_version = version < FAKE_INPUT_KEYS ? version : FAKE_INPUT_KEYS;
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface,
                                      fake_input_version);
    }
#endif
}

static void global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static uint32_t now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

// The pointer to (x, y) in the layout, or a button pressed or released.
static void motion(int x, int y)
{
    if (pointer) {
        zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)x, (uint32_t)y,
                                                width, height);
        zwlr_virtual_pointer_v1_frame(pointer);
    }
#ifdef TORVELIN_FAKE_INPUT
    else
        org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_int(x),
                                                        wl_fixed_from_int(y));
#endif
}

static void button(uint32_t code, uint32_t state)
{
    if (pointer) {
        zwlr_virtual_pointer_v1_button(pointer, now_ms(), code, state);
        zwlr_virtual_pointer_v1_frame(pointer);
    }
#ifdef TORVELIN_FAKE_INPUT
    else
        org_kde_kwin_fake_input_button(fake_input, code, state);
#endif
}

// A key pressed and released; false where the compositor takes no keys
// from this helper.
static int key(uint32_t code)
{
#ifdef TORVELIN_FAKE_INPUT
    if (!pointer && fake_input_version >= FAKE_INPUT_KEYS) {
        org_kde_kwin_fake_input_keyboard_key(fake_input, code, WL_KEYBOARD_KEY_STATE_PRESSED);
        org_kde_kwin_fake_input_keyboard_key(fake_input, code, WL_KEYBOARD_KEY_STATE_RELEASED);
        return 1;
    }
#endif
    (void)code;
    return 0;
}

static double now_s(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static void sleep_until(double when)
{
    struct timespec t;
    t.tv_sec = (time_t)when;
    t.tv_nsec = (long)((when - (double)t.tv_sec) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, NULL) != 0) {
    }
}

// The moves of a path are all read before the first is sent: reading them
// while sending would pace the drag by the test's writing.
static int send_path(struct wl_display *display, double rate, int count)
{
    int *xy = malloc(sizeof(int) * 2 * (size_t)(count > 0 ? count : 1));
    char line[128];
    for (int i = 0; i < count; ++i) {
        if (!fgets(line, sizeof line, stdin) || sscanf(line, "%d %d", &xy[2 * i], &xy[2 * i + 1]) != 2) {
            fprintf(stderr, "virtual_pointer: path ended after %d of %d moves\n", i, count);
            free(xy);
            return -1;
        }
    }
    const double period = 1.0 / rate;
    const double start = now_s() + period;
    int late = 0;
    for (int i = 0; i < count; ++i) {
        const double due = start + (double)i * period;
        if (now_s() > due + period / 2)
            ++late;
        sleep_until(due);
        motion(xy[2 * i], xy[2 * i + 1]);
        wl_display_flush(display);
    }
    const double took = now_s() - start;
    free(xy);
    if (wl_display_roundtrip(display) < 0)
        return -1;
    printf("ok %d %.4f\n", late, took);
    fflush(stdout);
    return 0;
}

static uint32_t button_code(int b)
{
    switch (b) {
    case 2:
        return BTN_MIDDLE;
    case 3:
        return BTN_RIGHT;
    default:
        return BTN_LEFT;
    }
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    width = (uint32_t)atoi(argv[1]);
    height = (uint32_t)atoi(argv[2]);
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "virtual_pointer: no Wayland display\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (manager) {
        pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    }
#ifdef TORVELIN_FAKE_INPUT
    else if (fake_input) {
        org_kde_kwin_fake_input_authenticate(fake_input, "Torvelin tests",
                                             "pointer input for end-to-end tests");
    }
#endif
    else {
        fprintf(stderr, "virtual_pointer: the compositor offers no virtual pointers\n");
        return 1;
    }
    wl_display_roundtrip(display);
    printf("ready\n");
    fflush(stdout);

    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        int x = 0, y = 0, b = 0, count = 0;
        double rate = 0;
        if (sscanf(line, "path %lf %d", &rate, &count) == 2 && rate > 0) {
            if (send_path(display, rate, count) < 0) {
                fprintf(stderr, "virtual_pointer: the path failed\n");
                return 1;
            }
            continue;
        }
        if (sscanf(line, "move %d %d", &x, &y) == 2) {
            motion(x, y);
        } else if (sscanf(line, "down %d", &b) == 1) {
            button(button_code(b), WL_POINTER_BUTTON_STATE_PRESSED);
        } else if (sscanf(line, "up %d", &b) == 1) {
            button(button_code(b), WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (sscanf(line, "key %d", &b) == 1) {
            if (!key((uint32_t)b)) {
                fprintf(stderr, "virtual_pointer: this compositor takes no keys from it\n");
                return 2;
            }
        } else {
            fprintf(stderr, "virtual_pointer: unknown command: %s", line);
            return 2;
        }
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "virtual_pointer: the compositor went away\n");
            return 1;
        }
        printf("ok\n");
        fflush(stdout);
    }
    if (pointer)
        zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
