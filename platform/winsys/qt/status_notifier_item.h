#pragma once
// A notify icon as a StatusNotifierItem: the D-Bus tray of KDE Plasma and most current panels.
// Each item owns a bus name of its own ("org.kde.StatusNotifierItem-<pid>-<n>") on the one
// connection it is given, serves org.kde.StatusNotifierItem at /StatusNotifierItem and registers
// that name with the watcher; dropping the item gives the name back, which is how the watcher
// learns the icon is gone. Only one item can live on a connection at a time (the path is fixed).

#include <QDBusArgument>
#include <QDBusConnection>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

namespace korvel::winsys {

inline constexpr char kStatusNotifierWatcher[] = "org.kde.StatusNotifierWatcher";

// One picture of an icon: 32-bit ARGB, in network byte order.
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using SniPixmaps = QList<SniPixmap>;

struct SniToolTip {
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString text;
};

class StatusNotifierItem final : public QObject {
    Q_OBJECT
public:
    // Takes a bus name of its own on the connection; registered() tells whether it could.
    StatusNotifierItem(QDBusConnection bus, QObject* parent = nullptr);
    ~StatusNotifierItem() override;  // the name and the object leave the bus

    bool registered() const { return registered_; }
    const QString& serviceName() const { return service_; }

    void setIcon(const QImage& icon);
    void setToolTip(const QString& tip);
    void setHidden(bool hidden);
    // Tells the watcher about the item.
    void announce();
    // Leaves the bus now (the watcher drops the icon), so that a new item can take the place.
    void withdraw();

    // What the item serves.
    const QString& toolTip() const { return tip_; }
    const SniPixmaps& pixmaps() const { return pixmaps_; }
    bool hidden() const { return hidden_; }

Q_SIGNALS:
    // A click as the host reports it.
    void activated(QSystemTrayIcon::ActivationReason why);
    // For the D-Bus interface.
    void NewIcon();
    void NewToolTip();
    void NewTitle();
    void NewStatus(const QString& status);

private:
    QDBusConnection bus_;
    QString service_;
    bool registered_ = false;
    QString tip_;
    SniPixmaps pixmaps_;
    bool hidden_ = false;
};

}  // namespace korvel::winsys

Q_DECLARE_METATYPE(korvel::winsys::SniPixmap)
Q_DECLARE_METATYPE(korvel::winsys::SniToolTip)
