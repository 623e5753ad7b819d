"""A small X client for display cases that have no window of their own yet: a window that paints a
fixed pattern, draws one bar per key typed into it (the keys also go to its _ZELM_TYPED property),
and ends when it gets a close request as a window manager's close box sends it.
Started by a case's peer.sh: /usr/bin/python3 test_window.py TITLE [WIDTH HEIGHT]"""
import sys

from Xlib import X, XK, Xatom, display

BAR_WIDTH = 12


def main():
    title = sys.argv[1]
    width, height = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) == 4 else (200, 120)
    d = display.Display()
    screen = d.screen()
    colormap = screen.default_colormap
    pixel = lambda r, g, b: colormap.alloc_color(r * 257, g * 257, b * 257).pixel
    window = screen.root.create_window(
        0, 0, width, height, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
        background_pixel=pixel(40, 40, 48),
        event_mask=X.ExposureMask | X.KeyPressMask | X.StructureNotifyMask)
    window.set_wm_name(title)
    window.set_wm_class("zelm-test-window", "ZelmTestWindow")
    window.set_wm_normal_hints(flags=0x30, min_width=width, min_height=height,
                               max_width=width, max_height=height)
    delete = d.intern_atom("WM_DELETE_WINDOW")
    protocols = d.intern_atom("WM_PROTOCOLS")
    window.change_property(protocols, Xatom.ATOM, 32, [delete])
    typed_atom = d.intern_atom("_ZELM_TYPED")
    window.change_property(typed_atom, Xatom.STRING, 8, b"")
    gc = window.create_gc()
    colours = {"frame": pixel(70, 130, 220), "mark": pixel(220, 60, 50), "bar": pixel(60, 200, 90)}
    typed = ""

    def paint():
        window.clear_area()
        gc.change(foreground=colours["frame"])
        window.fill_rectangle(gc, 8, 8, width - 16, 20)
        gc.change(foreground=colours["mark"])
        window.fill_rectangle(gc, width - 36, height - 36, 28, 28)
        gc.change(foreground=colours["bar"])
        for i in range(len(typed)):
            window.fill_rectangle(gc, 8 + i * (BAR_WIDTH + 4), 40, BAR_WIDTH, 40)
        d.flush()

    window.map()
    d.flush()
    while True:
        event = d.next_event()
        if event.type == X.Expose and event.count == 0:
            paint()
        elif event.type == X.KeyPress:
            keysym = d.keycode_to_keysym(event.detail, 0)
            name = XK.keysym_to_string(keysym)
            if name and len(name) == 1 and name.isprintable():
                typed += name
                paint()
                window.change_property(typed_atom, Xatom.STRING, 8, typed.encode())
                d.flush()
        elif event.type == X.ClientMessage and event.client_type == protocols:
            if event.data[1][0] == delete:
                print("test window closed", flush=True)
                return 0


if __name__ == "__main__":
    sys.exit(main())
