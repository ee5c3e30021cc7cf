#pragma once
// The player's own interface beside MPRIS's: any command of the table that is offered remotely,
// by its key, with its argument. A command added to the table with the remote place is reachable
// here with nothing else to write.

#include "player/mpris/mpris_bridge.h"

#include <QDBusAbstractAdaptor>
#include <QDBusVariant>
#include <QString>

namespace korvel::mpris {

class CommandsAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.lindqvar.korvel.Commands")

public:
    explicit CommandsAdaptor(MprisBridge* bridge) : QDBusAbstractAdaptor(bridge), bridge_(bridge) {}

public Q_SLOTS:
    void Run(const QString& Key, const QDBusVariant& Argument) { bridge_->RunCommand(Key, Argument.variant()); }

private:
    MprisBridge* bridge_;
};

}  // namespace korvel::mpris
