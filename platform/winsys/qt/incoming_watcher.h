#pragma once
// Lets the Qt event loop serve winsys's cross-process messages: watches incomingFd() and calls
// processIncoming() whenever it is readable.

#include <QObject>

#include "platform/winsys/winsys.h"

class QSocketNotifier;

namespace korvel::winsys {

class IncomingWatcher final : public QObject {
    Q_OBJECT
public:
    // The window system must outlive the watcher.
    explicit IncomingWatcher(WindowSystem& ws, QObject* parent = nullptr);
    bool watching() const { return notifier_ != nullptr; }

private:
    WindowSystem& ws_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace korvel::winsys
