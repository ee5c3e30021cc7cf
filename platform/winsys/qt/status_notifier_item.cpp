/*
 * Serves one tray icon on the session bus as a StatusNotifierItem. The item holds the state
 * (pixmaps, tip text, hidden flag), and an adaptor child exposes it as D-Bus properties and turns
 * a host's method calls into the item's activated signal. A setter stores the new value and then
 * emits a change signal, which the adaptor relays to the bus. The constructor claims the object
 * path and a bus name, but a watcher hears of the item only through announce.
 */
#include "platform/winsys/qt/status_notifier_item.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QtEndian>

#include <unistd.h>

#include <utility>

namespace korvel::winsys {

// The order of the fields is the wire format, so it must stay the same here and in the reading
// operator: width, height, then the pixel bytes.
QDBusArgument& operator<<(QDBusArgument& out, const SniPixmap& pixmap) {
    out.beginStructure();
    out << pixmap.width << pixmap.height << pixmap.argb;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, SniPixmap& pixmap) {
    in.beginStructure();
    in >> pixmap.width >> pixmap.height >> pixmap.argb;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const SniToolTip& tip) {
    out.beginStructure();
    out << tip.iconName << tip.pixmaps << tip.title << tip.text;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, SniToolTip& tip) {
    in.beginStructure();
    in >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
    in.endStructure();
    return in;
}

namespace {

constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
// Hosts pick the size they draw; these cover panels from small to large.
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64};

int itemCount = 0;  // each item's own bus name, never used twice by a process

// Gives one pixmap per entry of kSizes, or an empty list for a null icon. The aspect ratio is
// kept, so sizes are read from the scaled image: a 32x16 icon at size 16 becomes 16x8 and takes 16
// * 8 * 4 = 512 bytes.
SniPixmaps pixmapsOf(const QImage& icon) {
    SniPixmaps out;
    if (icon.isNull()) return out;
    for (int size : kSizes) {
        const QImage image = icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_ARGB32);
        SniPixmap pixmap{image.width(), image.height(), {}};
        pixmap.argb.resize(qsizetype(image.width()) * image.height() * 4);
        auto* to = reinterpret_cast<quint32*>(pixmap.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
            // Format_ARGB32 holds each pixel as a native 32-bit value, while the bus wants the
            // bytes in the order A, R, G, B. 0xFF102030 must go out as FF 10 20 30 on any machine.
            for (int x = 0; x < image.width(); ++x) *to++ = qToBigEndian(row[x]);
        }
        out.push_back(std::move(pixmap));
    }
    return out;
}

// org.kde.StatusNotifierItem on the bus, read from the item.
class ItemAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ Category)
    Q_PROPERTY(QString Id READ Id)
    Q_PROPERTY(QString Title READ Title)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(int WindowId READ WindowId)
    Q_PROPERTY(QString IconName READ Empty)
    Q_PROPERTY(korvel::winsys::SniPixmaps IconPixmap READ IconPixmap)
    Q_PROPERTY(QString OverlayIconName READ Empty)
    Q_PROPERTY(korvel::winsys::SniPixmaps OverlayIconPixmap READ NoPixmaps)
    Q_PROPERTY(QString AttentionIconName READ Empty)
    Q_PROPERTY(korvel::winsys::SniPixmaps AttentionIconPixmap READ NoPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ Empty)
    Q_PROPERTY(korvel::winsys::SniToolTip ToolTip READ ToolTip)
    Q_PROPERTY(bool ItemIsMenu READ ItemIsMenu)

public:
    explicit ItemAdaptor(StatusNotifierItem* item) : QDBusAbstractAdaptor(item), item_(item) {
        // Connects the item's signals to the adaptor's signals of the same name and signature, so
        // both sets of declarations must match or a change never reaches the bus.
        setAutoRelaySignals(true);
    }

    QString Category() const { return QStringLiteral("ApplicationStatus"); }
    QString Id() const { return QCoreApplication::applicationName(); }
    QString Title() const { return item_->toolTip(); }
    QString Status() const { return item_->hidden() ? QStringLiteral("Passive") : QStringLiteral("Active"); }
    int WindowId() const { return 0; }
    QString Empty() const { return {}; }
    SniPixmaps IconPixmap() const { return item_->pixmaps(); }
    SniPixmaps NoPixmaps() const { return {}; }
    // The tip goes into the title field; icon and body text stay empty.
    SniToolTip ToolTip() const { return {{}, {}, item_->toolTip(), {}}; }
    bool ItemIsMenu() const { return false; }

public Q_SLOTS:
    // The host's screen coordinates are dropped here and in the two calls below; listeners get
    // only the reason.
    void Activate(int, int) { Q_EMIT item_->activated(QSystemTrayIcon::Trigger); }
    void SecondaryActivate(int, int) { Q_EMIT item_->activated(QSystemTrayIcon::MiddleClick); }
    void ContextMenu(int, int) { Q_EMIT item_->activated(QSystemTrayIcon::Context); }
    void Scroll(int, const QString&) {}

Q_SIGNALS:
    void NewIcon();
    void NewToolTip();
    void NewTitle();
    void NewStatus(const QString& status);

private:
    StatusNotifierItem* item_;
};

}  // namespace

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    // Runs once per process, before any item is exported, because QtDBus can't marshal the custom
    // property types until they are registered.
    static const bool typesKnown = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmaps>();
        qDBusRegisterMetaType<SniToolTip>();
        return true;
    }();
    (void)typesKnown;
    new ItemAdaptor(this);
    // On each early return the item remains usable as an object, but registered_ isn't set, so
    // announce and withdraw do nothing.
    if (!bus_.isConnected()) return;
    // For process 4242 the first name is org.kde.StatusNotifierItem-4242-1.
    service_ = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(::getpid()).arg(++itemCount);
    // The object comes before the name, so whoever sees the name appear can already read the item.
    if (!bus_.registerObject(QLatin1String(kItemPath), this)) return;
    if (!bus_.registerService(service_)) {
        // Gives the path back, since without a name the item won't be announced.
        bus_.unregisterObject(QLatin1String(kItemPath));
        return;
    }
    registered_ = true;
}

StatusNotifierItem::~StatusNotifierItem() { withdraw(); }

void StatusNotifierItem::withdraw() {
    // Clearing the flag first makes a second call harmless, such as the destructor's after an
    // explicit withdraw.
    if (!std::exchange(registered_, false)) return;
    bus_.unregisterService(service_);
    bus_.unregisterObject(QLatin1String(kItemPath));
}

void StatusNotifierItem::announce() {
    if (!registered_) return;
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kStatusNotifierWatcher), QLatin1String(kWatcherPath),
                                                       QLatin1String(kStatusNotifierWatcher),
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << service_;
    bus_.send(call);  // no answer awaited: a watcher that refuses leaves the icon unshown, nothing more
}

void StatusNotifierItem::setIcon(const QImage& icon) {
    // A null icon empties the list. Unlike the other setters this one doesn't compare, so each
    // call rescales and signals.
    pixmaps_ = pixmapsOf(icon);
    Q_EMIT NewIcon();
}

void StatusNotifierItem::setToolTip(const QString& tip) {
    if (tip == tip_) return;
    // Stored before the signals, as a host answers them by reading Title and ToolTip, which both
    // come from tip_.
    tip_ = tip;
    Q_EMIT NewTitle();
    Q_EMIT NewToolTip();
}

void StatusNotifierItem::setHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    Q_EMIT NewStatus(hidden ? QStringLiteral("Passive") : QStringLiteral("Active"));
}

}  // namespace korvel::winsys

#include "status_notifier_item.moc"
