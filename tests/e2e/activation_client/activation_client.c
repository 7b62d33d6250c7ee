/* A Wayland client for the activation tests: "another program" that holds the keyboard focus and
 * asks the compositor for an activation token, as a launcher does before it starts a program.
 *
 * It shows one window and reports on standard output, one line each:
 *   ready              the window is on the screen
 *   activated          the compositor made the window the active one (xdg_toplevel's state)
 *   deactivated        another window became the active one
 *   keyboard enter     the window got the keyboard focus (where the seat has a keyboard)
 *   keyboard leave     the window lost it
 *   token TOKEN        the compositor's answer to a "token" line on standard input
 * Standard input: "token" asks for a token for this window, tied to the latest keyboard event
 * the window received where there was one; end of input ends the client. Errors go to standard
 * error with a non-zero status. */

#define _GNU_SOURCE

#include <errno.h>
#include <poll.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

enum { kWidth = 320, kHeight = 240, kStride = kWidth * 4 };

struct client {
    struct wl_display* display;
    struct wl_compositor* compositor;
    struct wl_shm* shm;
    struct wl_seat* seat;
    struct wl_keyboard* keyboard;
    struct xdg_wm_base* shell;
    struct xdg_activation_v1* activation;
    struct wl_surface* surface;
    struct xdg_surface* shell_surface;
    struct xdg_toplevel* toplevel;
    struct wl_buffer* buffer;
    uint32_t latest_serial;
    bool has_serial;
    bool drawn;
    bool activated;
};

static void say(const char* line) {
    printf("%s\n", line);
    fflush(stdout);
}

static void fail(const char* what) {
    fprintf(stderr, "activation_client: %s\n", what);
    exit(1);
}

static void keyboard_keymap(void* data, struct wl_keyboard* keyboard, uint32_t format, int32_t fd,
                            uint32_t size) {
    (void)data, (void)keyboard, (void)format, (void)size;
    close(fd);
}

static void keyboard_event(struct client* client, uint32_t serial) {
    client->latest_serial = serial;
    client->has_serial = true;
}

static void keyboard_enter(void* data, struct wl_keyboard* keyboard, uint32_t serial,
                           struct wl_surface* surface, struct wl_array* keys) {
    (void)keyboard, (void)surface, (void)keys;
    keyboard_event(data, serial);
    say("keyboard enter");
}

static void keyboard_leave(void* data, struct wl_keyboard* keyboard, uint32_t serial,
                           struct wl_surface* surface) {
    (void)data, (void)keyboard, (void)serial, (void)surface;
    say("keyboard leave");
}

static void keyboard_key(void* data, struct wl_keyboard* keyboard, uint32_t serial, uint32_t time,
                         uint32_t key, uint32_t state) {
    (void)keyboard, (void)time, (void)key, (void)state;
    keyboard_event(data, serial);
}

static void keyboard_modifiers(void* data, struct wl_keyboard* keyboard, uint32_t serial,
                               uint32_t depressed, uint32_t latched, uint32_t locked,
                               uint32_t group) {
    (void)data, (void)keyboard, (void)serial, (void)depressed, (void)latched, (void)locked,
        (void)group;
}

static void keyboard_repeat_info(void* data, struct wl_keyboard* keyboard, int32_t rate,
                                 int32_t delay) {
    (void)data, (void)keyboard, (void)rate, (void)delay;
}

static const struct wl_keyboard_listener keyboard_listener = {
    keyboard_keymap, keyboard_enter,     keyboard_leave,
    keyboard_key,    keyboard_modifiers, keyboard_repeat_info,
};

static void seat_capabilities(void* data, struct wl_seat* seat, uint32_t capabilities) {
    struct client* client = data;
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && client->keyboard == NULL) {
        client->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(client->keyboard, &keyboard_listener, client);
    }
}

static void seat_name(void* data, struct wl_seat* seat, const char* name) {
    (void)data, (void)seat, (void)name;
}

static const struct wl_seat_listener seat_listener = {seat_capabilities, seat_name};

static void shell_ping(void* data, struct xdg_wm_base* shell, uint32_t serial) {
    (void)data;
    xdg_wm_base_pong(shell, serial);
}

static const struct xdg_wm_base_listener shell_listener = {shell_ping};

static void global_added(void* data, struct wl_registry* registry, uint32_t name,
                         const char* interface, uint32_t version) {
    (void)version;
    struct client* client = data;
    if (strcmp(interface, wl_compositor_interface.name) == 0) {
        client->compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
    } else if (strcmp(interface, wl_shm_interface.name) == 0) {
        client->shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    } else if (strcmp(interface, wl_seat_interface.name) == 0 && client->seat == NULL) {
        client->seat = wl_registry_bind(registry, name, &wl_seat_interface, 5);
        wl_seat_add_listener(client->seat, &seat_listener, client);
    } else if (strcmp(interface, xdg_wm_base_interface.name) == 0) {
        client->shell = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
        xdg_wm_base_add_listener(client->shell, &shell_listener, client);
    } else if (strcmp(interface, xdg_activation_v1_interface.name) == 0) {
        client->activation = wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1);
    }
}

static void global_removed(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener = {global_added, global_removed};

/* One buffer of a single opaque colour, in shared memory. */
static struct wl_buffer* solid_buffer(struct wl_shm* shm) {
    const size_t size = (size_t)kStride * kHeight;
    const int fd = memfd_create("activation-client", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, (off_t)size) != 0) fail("no shared memory for the window");
    uint32_t* pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) fail("no shared memory for the window");
    for (size_t at = 0; at < size / 4; ++at) pixels[at] = 0xff3c6e47u;
    munmap(pixels, size);
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, (int32_t)size);
    struct wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, kStride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

static void shell_surface_configure(void* data, struct xdg_surface* shell_surface,
                                    uint32_t serial) {
    struct client* client = data;
    xdg_surface_ack_configure(shell_surface, serial);
    if (!client->drawn) {
        client->buffer = solid_buffer(client->shm);
        wl_surface_attach(client->surface, client->buffer, 0, 0);
        wl_surface_damage(client->surface, 0, 0, kWidth, kHeight);
        client->drawn = true;
        say("ready");
    }
    wl_surface_commit(client->surface);
}

static const struct xdg_surface_listener shell_surface_listener = {shell_surface_configure};

/* The compositor's own word on whether this window is the active one. */
static void toplevel_configure(void* data, struct xdg_toplevel* toplevel, int32_t width,
                               int32_t height, struct wl_array* states) {
    (void)toplevel, (void)width, (void)height;
    struct client* client = data;
    bool activated = false;
    const uint32_t* state;
    wl_array_for_each(state, states) {
        if (*state == XDG_TOPLEVEL_STATE_ACTIVATED) activated = true;
    }
    if (activated != client->activated) say(activated ? "activated" : "deactivated");
    client->activated = activated;
}

static void toplevel_close(void* data, struct xdg_toplevel* toplevel) {
    (void)data, (void)toplevel;
}

/* Bound at version 1: the later events never come. */
static const struct xdg_toplevel_listener toplevel_listener = {.configure = toplevel_configure,
                                                               .close = toplevel_close};

static void token_done(void* data, struct xdg_activation_token_v1* token, const char* text) {
    (void)data;
    printf("token %s\n", text);
    fflush(stdout);
    xdg_activation_token_v1_destroy(token);
}

static const struct xdg_activation_token_v1_listener token_listener = {token_done};

static void ask_for_token(struct client* client) {
    struct xdg_activation_token_v1* token =
        xdg_activation_v1_get_activation_token(client->activation);
    xdg_activation_token_v1_add_listener(token, &token_listener, client);
    /* Some compositors honour only a token tied to the user's input on a seat. */
    if (client->has_serial) {
        xdg_activation_token_v1_set_serial(token, client->latest_serial, client->seat);
    }
    xdg_activation_token_v1_set_surface(token, client->surface);
    xdg_activation_token_v1_commit(token);
}

static void show_window(struct client* client) {
    client->surface = wl_compositor_create_surface(client->compositor);
    client->shell_surface = xdg_wm_base_get_xdg_surface(client->shell, client->surface);
    xdg_surface_add_listener(client->shell_surface, &shell_surface_listener, client);
    client->toplevel = xdg_surface_get_toplevel(client->shell_surface);
    xdg_toplevel_add_listener(client->toplevel, &toplevel_listener, client);
    xdg_toplevel_set_title(client->toplevel, "another program");
    xdg_toplevel_set_app_id(client->toplevel, "another-program");
    wl_surface_commit(client->surface);
}

/* Every "token" line asks once; the only other command is the end of input, which answers false.
 * Read without stdio's buffer, so that no line waits there unseen by poll. */
static bool read_commands(struct client* client) {
    char chunk[256];
    const ssize_t count = read(STDIN_FILENO, chunk, sizeof chunk);
    if (count <= 0) return false;
    for (ssize_t at = 0; at + 6 <= count; ++at) {
        if (memcmp(chunk + at, "token\n", 6) == 0) ask_for_token(client);
    }
    return true;
}

int main(void) {
    struct client client = {0};
    client.display = wl_display_connect(NULL);
    if (client.display == NULL) fail("cannot connect to the Wayland display");
    struct wl_registry* registry = wl_display_get_registry(client.display);
    wl_registry_add_listener(registry, &registry_listener, &client);
    wl_display_roundtrip(client.display);
    if (!client.compositor || !client.shm || !client.shell) fail("the compositor lacks xdg-shell");
    if (!client.activation) fail("the compositor offers no xdg_activation_v1");
    if (!client.seat) fail("the compositor offers no seat");
    show_window(&client);

    struct pollfd watched[2] = {{wl_display_get_fd(client.display), POLLIN, 0},
                                {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (wl_display_prepare_read(client.display) != 0) {
            wl_display_dispatch_pending(client.display);
        }
        wl_display_flush(client.display);
        if (poll(watched, 2, -1) < 0) {
            wl_display_cancel_read(client.display);
            if (errno == EINTR) continue;
            fail("poll failed");
        }
        if (watched[0].revents & POLLIN) {
            if (wl_display_read_events(client.display) != 0) fail("the compositor went away");
        } else {
            wl_display_cancel_read(client.display);
        }
        if (wl_display_dispatch_pending(client.display) < 0) fail("the compositor went away");
        if (watched[1].revents & (POLLIN | POLLHUP) && !read_commands(&client)) break;
    }
    wl_display_disconnect(client.display);
    return 0;
}
