/*
 * Answers what MPRIS clients ask about the application itself and passes Raise and Quit on to the
 * bridge. The answers are fixed for the life of the process, so MprisService sends no change
 * signal for them.
 */
#pragma once
// org.mpris.MediaPlayer2: who the player is and what it opens.

#include "player/mpris/mpris_bridge.h"

#include <QDBusAbstractAdaptor>
#include <QStringList>

namespace korvel::mpris {

class RootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

public:
    explicit RootAdaptor(MprisBridge* bridge);

    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    // A promise that the same object serves the TrackList interface; MprisService attaches that
    // adaptor to the bridge.
    bool HasTrackList() const { return true; }
    QString Identity() const { return QStringLiteral("Korvel"); }
    // The desktop file's base name, without ".desktop".
    QString DesktopEntry() const { return QStringLiteral("korvel"); }
    QStringList SupportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList SupportedMimeTypes() const;

public Q_SLOTS:
    void Raise() { bridge_->Raise(); }
    void Quit() { bridge_->Quit(); }

private:
    MprisBridge* bridge_;
};

}  // namespace korvel::mpris
