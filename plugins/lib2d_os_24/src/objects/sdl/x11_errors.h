// The one X error the windows can meet by no fault of theirs, made harmless (see x11_errors.cpp).
// prepareSdlVideo installs it before SDL's video starts.
#pragma once

// From then on, an event sent to a window that no longer exists is dropped; every other X error goes
// to the handler that was installed before.
void tolerateEventsToVanishedWindows();
