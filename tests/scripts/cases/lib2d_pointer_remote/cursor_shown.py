# Prints "visible" when the pointer's current image has an opaque pixel, else "hidden" (XFixes).
from Xlib import display
from Xlib.ext import xfixes  # noqa: F401 (registers the extension's requests)

d = display.Display()
# XFixes answers only clients that told it their version.
d.xfixes_query_version()
image = d.xfixes_get_cursor_image(None)
print("visible" if any((p >> 24) & 0xFF for p in image.cursor_image) else "hidden")
