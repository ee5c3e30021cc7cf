/*
 * Ties the window system's incoming descriptor to a Qt read notifier; with a negative descriptor
 * nothing is watched and watching() stays false.
 */
#include "platform/winsys/qt/incoming_watcher.h"

#include <QSocketNotifier>

namespace korvel::winsys {

IncomingWatcher::IncomingWatcher(WindowSystem& ws, QObject* parent) : QObject(parent), ws_(ws) {
    int fd = ws_.incomingFd();
    if (fd < 0) return;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { ws_.processIncoming(); });
}

}  // namespace korvel::winsys
