// Test-only hooks of the window system. Unit tests of windows, messages and
// text run without a real back end: they register a small fake one here.
//
// SetBackendForTesting lives next to CurrentBackendObject() (System.cpp),
// which returns the object set here whenever one is set, in preference to
// the started back end.
#pragma once

namespace platform::detail {

class Backend;

// nullptr removes the fake again.
void SetBackendForTesting(Backend* backend);

// Forgets every window, message, timer, key and mouse state, so that each test
// starts from nothing. Windows still alive are left uncreated, not freed.
void ResetWindowSystemForTesting();

}  // namespace platform::detail
