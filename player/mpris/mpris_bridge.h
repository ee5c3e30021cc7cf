#pragma once
// The object behind the three MPRIS interfaces: it reads the player's state in MPRIS terms and
// turns MPRIS calls into commands of the player's one table, the ones the buttons and menus run,
// under the same conditions: the Can* properties are the table's "possible now". Callers are outside input: ids, URIs and numbers are checked before use. An
// argument longer than any path (or a list of more ids than any playlist holds) is refused
// with LimitsExceeded before any work; a value MPRIS calls invalid (a track id under
// /org/mpris, "no track" included, where a track is meant; a URI of no local media file) is
// refused with InvalidArgs, and so is a file already in the list or on its way there (with the
// words the player's box would have had: a caller must not be able to stack boxes up on the
// user's screen); what MPRIS says to ignore (an id of no track in the list, a
// position outside the track) is ignored. A property value the player cannot use (a loop
// status of no name, a rate or volume that is no number) is ignored, as MPRIS allows: QtDBus
// gives a property setter no way to answer with an error.

#include "player/core/player_view.h"
#include "player/mpris/mpris_host.h"
#include "player/mpris/track_ids.h"

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

namespace korvel::mpris {

// The longest string argument taken: far above any path a file system holds.
inline constexpr qsizetype kLongestArgument = 64 * 1024;
// The most track ids one call may name.
inline constexpr qsizetype kMostTrackIds = 64 * 1024;
// The commands the MPRIS methods and properties run, and those whose possibility the Can*
// properties tell.
inline constexpr std::string_view kRemoteCommands[] = {
    "btnPlay", "btnPause", "btnStop", "btnNext", "btnPrevious", "seekTo", "setRate", "setVolume",
    "setPlayMode", "setRepeatMode", "playFiles", "addFiles", "playEntry", "removeEntry"};

class MprisBridge : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    // The player and the host outlive the bridge.
    MprisBridge(core::PlayerView& player, MprisHost& host, QObject* parent = nullptr);

    // org.mpris.MediaPlayer2
    void Raise();
    void Quit();

    // org.mpris.MediaPlayer2.Player: state
    QString playbackStatus() const;
    QString loopStatus() const;
    void setLoopStatus(const QString& status);
    bool shuffle() const;
    void setShuffle(bool on);
    double rate() const;
    void setRate(double rate);
    double volume() const;
    void setVolume(double volume);
    QVariantMap metadata() const;
    qlonglong position() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;

    // org.mpris.MediaPlayer2.Player: methods
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next();
    void Previous();
    void Seek(qlonglong offsetUs);
    void SetPosition(const QDBusObjectPath& track, qlonglong positionUs);
    void OpenUri(const QString& uri);

    // org.mpris.MediaPlayer2.TrackList
    QList<QDBusObjectPath> tracks() const;
    QDBusObjectPath currentTrack() const;
    QVariantMap trackMetadata(int row) const;
    QList<QVariantMap> GetTracksMetadata(const QList<QDBusObjectPath>& ids);
    void AddTrack(const QString& uri, const QDBusObjectPath& afterTrack, bool setAsCurrent);
    void RemoveTrack(const QDBusObjectPath& id);
    void GoTo(const QDBusObjectPath& id);

Q_SIGNALS:
    void seeked(qlonglong positionUs);

private:
    double lengthUs() const;
    // Runs a command of the table; a refusal goes back to the caller as InvalidArgs.
    void run(std::string_view key, core::CommandArg arg = {});
    void refuse(const QString& message);
    // True (and the caller told) when a string argument is longer than kLongestArgument.
    bool refusedAsTooLong(const QString& argument);
    // True (and the caller told) when the file is in the playlist or waiting to join it.
    bool refusedAsListed(const std::string& path);
    // True (and the caller told) when an id is too long or lies under /org/mpris, where no
    // track id may ("no track" among them).
    bool refusedAsNoTrackId(const QDBusObjectPath& id);

    core::PlayerView& player_;
    MprisHost& host_;
};

}  // namespace korvel::mpris
