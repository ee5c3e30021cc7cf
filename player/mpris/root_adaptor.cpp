/*
 * Holds the root adaptor's constructor and its MIME type list.
 */
#include "player/mpris/root_adaptor.h"

#include "player/mpris/mime_types.h"

namespace korvel::mpris {

RootAdaptor::RootAdaptor(MprisBridge* bridge) : QDBusAbstractAdaptor(bridge), bridge_(bridge) {}

// Unqualified, the name would find this method and call itself without end.
QStringList RootAdaptor::SupportedMimeTypes() const { return mpris::SupportedMimeTypes(); }

}  // namespace korvel::mpris
