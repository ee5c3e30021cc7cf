#pragma once
// The host object (CLSID_QuillonHost): what a host without a window system of its own uses to
// hand the library its X11 windows, make icons and run the library's events. Served by
// DllGetClassObject but not registered: it is no control.

#include "trayctl/com/object.h"
#include "trayctl/com/registration.h"

namespace quillon {

const ClassInfo& quillonHostClass();

}  // namespace quillon
