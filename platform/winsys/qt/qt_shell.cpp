/*
 * Shows the window system's tray icons, balloons and tips through Qt. The shell calls in by the
 * two roles set in the constructor; icons go to the D-Bus tray while a status notifier watcher has
 * an owner, else to QSystemTrayIcon. Mouse input travels back to the shell as message numbers.
 * Tray changes, heard from D-Bus and from X events, meet in reconsider(), which tells the shell.
 * Icons are keyed by owner window and id, tips by their window, and removal defers deletion
 * because the call may come from the object's own signal.
 */
#include "platform/winsys/qt/qt_shell.h"

#include "platform/winsys/qt/status_notifier_item.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QWidget>

namespace korvel::winsys {

namespace {

constexpr char kNotifications[] = "org.freedesktop.Notifications";
constexpr char kNotificationsPath[] = "/org/freedesktop/Notifications";
constexpr int kBalloonShownMs = 10000;  // what the shell gives a balloon without its own timer

// A file name wins over pixels, and pixels count only when their number fits the size: 16 x 16
// needs 256 entries. QImage merely wraps the buffer it is given, so the copy is what lets the
// result outlive the shell's image.
QImage imageOf(const Shell& shell, HICON handle) {
    if (const IconImage* image = shell.iconImage(handle)) {
        if (!image->file.empty()) return QImage(QString::fromStdString(image->file));
        if (image->width > 0 && image->height > 0 &&
            image->argb.size() == std::size_t(image->width) * std::size_t(image->height))
            return QImage(reinterpret_cast<const uchar*>(image->argb.data()), image->width, image->height,
                          QImage::Format_ARGB32)
                .copy();
    }
    return {};
}

QIcon iconOf(const Shell& shell, HICON handle) {
    if (const IconImage* image = shell.iconImage(handle)) {
        if (!image->file.empty()) return QIcon(QString::fromStdString(image->file));
        if (image->width > 0 && image->height > 0 &&
            image->argb.size() == std::size_t(image->width) * std::size_t(image->height)) {
            QImage picture(reinterpret_cast<const uchar*>(image->argb.data()), image->width, image->height,
                           QImage::Format_ARGB32);
            return QIcon(QPixmap::fromImage(picture.copy()));
        }
    }
    // An icon in the tray with an empty image.
    QPixmap empty(16, 16);
    // A new QPixmap has undefined pixels until it is filled.
    empty.fill(Qt::transparent);
    return QIcon(empty);
}

QColor colourOf(std::int32_t colorRef, QColor fallback) {
    // A negative value means that no colour was set. Otherwise red sits in the low byte: 0x0000FF
    // is red and 0xFF0000 is blue.
    if (colorRef < 0) return fallback;
    return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

}  // namespace

// A tooltip window on screen: a plain tip or a balloon whose stem points at the tracked point,
// with an optional title and icon; mouse input goes back to the tip window.
class TipPopup final : public QWidget {
public:
    TipPopup(WindowSystem& ws, HWND tip)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus),
          ws_(ws), tip_(tip) {
        setObjectName(QStringLiteral("korvel-tip"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        // A closed popup deletes itself, which is why QtShell holds popups by QPointer.
        setAttribute(Qt::WA_DeleteOnClose);
        // Without tracking, Qt reports moves only while a button is down.
        setMouseTracking(true);
    }

    // Works out size, place and stem afresh from the view, so it can be called again on a popup
    // already shown. The final rectangle is also given to the window system, which keeps the tip
    // window's position in step with the widget.
    void present(const TipView& view) {
        view_ = view;
        const QFontMetrics text(font());
        QFont bold = font();
        bold.setBold(true);
        const QFontMetrics titleMetrics(bold);
        const QString title = QString::fromStdString(view.title);
        const QString body = QString::fromStdString(view.text);
        QSize textSize = text.size(0, body);
        int width = textSize.width(), height = textSize.height();
        // The title row is as tall as the taller of text and icon: a 14-pixel title beside the
        // 16-pixel icon adds 16 + 4 = 20 to the height.
        if (!title.isEmpty() || view.titleIcon) {
            int titleWidth = titleMetrics.horizontalAdvance(title) + (view.titleIcon ? kIcon + kGap : 0);
            width = std::max(width, titleWidth);
            height += std::max(titleMetrics.height(), view.titleIcon ? kIcon : 0) + kGap;
        }
        width += 2 * kPad;
        // Content of 100 x 30 becomes 112 x 42 as a plain tip and 112 x 54 as a balloon, whose
        // stem takes 12 pixels more.
        height += 2 * kPad + (view.balloon ? kStem : 0);
        resize(width, height);

        // The balloon's stem points at the point from above it, or from below near the
        // screen's bottom; a plain tip sits with its corner at the point (centred: its middle).
        QPoint point(view.x, view.y);
        QRect area = screenArea(point);
        stemUp_ = true;
        // For a popup 200 wide and a point at x 500, the left edge is 400 when centred, 484 for a
        // balloon and 500 for a plain tip.
        QPoint topLeft(view.centered ? point.x() - width / 2 : point.x() - (view.balloon ? kStemInset : 0), point.y());
        // Goes above the point only when the bottom would leave the screen and there is room
        // above; if neither side has room it stays below. With a screen bottom of 1079, height 60
        // and a point at y 1050, the top becomes 990.
        if (topLeft.y() + height > area.bottom() && point.y() - height >= area.top()) {
            topLeft.setY(point.y() - height);
            stemUp_ = false;
        }
        // std::clamp needs its upper bound not to be below the lower one. The inner max ensures
        // that for a popup wider than the screen, which then starts at the left edge.
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - width)));
        // Measured from the final left edge, since the clamp may have moved the popup but not the
        // point. An unmoved balloon of ordinary width gets 16; one pushed 50 pixels to the left
        // gets 66.
        stemX_ = std::clamp(point.x() - topLeft.x(), kStemInset / 2, std::max(kStemInset / 2, width - kStemInset));
        move(topLeft);
        ws_.setWindowRect(tip_, RECT{topLeft.x(), topLeft.y(), topLeft.x() + width, topLeft.y() + height});
        show();
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor back = colourOf(view_.backColor, palette().color(QPalette::ToolTipBase));
        const QColor fore = colourOf(view_.textColor, palette().color(QPalette::ToolTipText));
        // Half a pixel inwards, so the one-pixel outline covers whole pixels and is not cut off at
        // the widget's edge.
        QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        if (view_.balloon) {
            // The body gives up the stem's height on the side where the stem is, so both fit in
            // the widget.
            if (stemUp_) body.setTop(body.top() + kStem);
            else body.setBottom(body.bottom() - kStem);
            shape.addRoundedRect(body, 7, 7);
            QPolygonF stem;
            const double tipY = stemUp_ ? 0.5 : height() - 0.5;
            // The base reaches one pixel into the body. The shapes then overlap and united() gives
            // one outline, with no line across the stem's foot.
            const double baseY = stemUp_ ? body.top() + 1 : body.bottom() - 1;
            // The base lies 4 to 16 pixels right of the tip, which makes the stem slant. The upper
            // bound of width - 16 in present() leaves room for it.
            stem << QPointF(stemX_, tipY) << QPointF(stemX_ + 4, baseY) << QPointF(stemX_ + 16, baseY);
            QPainterPath stemPath;
            stemPath.addPolygon(stem);
            shape = shape.united(stemPath);
        } else {
            shape.addRect(body);
        }
        p.fillPath(shape, back);
        p.setPen(QPen(fore, 1));
        p.drawPath(shape);

        // Follows the body, not the widget: with the stem above, body.top() is 12.5 and the text
        // starts at 18; otherwise it starts at 6.
        int y = int(body.top()) + kPad;
        const int x = kPad;
        if (!view_.title.empty() || view_.titleIcon) {
            int titleHeight = QFontMetrics(font()).height();
            if (view_.titleIcon) {
                static const QStyle::StandardPixmap kIcons[] = {QStyle::SP_MessageBoxInformation,
                                                               QStyle::SP_MessageBoxWarning,
                                                               QStyle::SP_MessageBoxCritical};
                // The clamp keeps the index inside the table: 1 is information, 2 warning, 3
                // critical, and a 7 is shown as critical too.
                QIcon icon = style()->standardIcon(kIcons[std::clamp(view_.titleIcon, 1, 3) - 1]);
                p.drawPixmap(x, y, icon.pixmap(kIcon, kIcon));
                titleHeight = std::max(titleHeight, kIcon);
            }
            QFont bold = font();
            bold.setBold(true);
            p.setFont(bold);
            p.drawText(QRect(x + (view_.titleIcon ? kIcon + kGap : 0), y, width(), titleHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(view_.title));
            p.setFont(font());
            y += titleHeight + kGap;
        }
        p.drawText(QRect(x, y, width() - 2 * kPad, height()), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromStdString(view_.text));
    }

    void mouseMoveEvent(QMouseEvent* e) override { report(512, e); }
    void mousePressEvent(QMouseEvent* e) override { report(button(e, 513), e); }
    void mouseReleaseEvent(QMouseEvent* e) override { report(button(e, 514), e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { report(button(e, 515), e); }

private:
    static constexpr int kPad = 6, kGap = 4, kIcon = 16, kStem = 12, kStemInset = 16;

    // Takes the left button's number and shifts it, as each button has three numbers in a row for
    // press, release and double click. A press is 513 for left, 516 for right and 519 for middle.
    // Other buttons give 0, which report() drops.
    static UINT button(QMouseEvent* e, UINT left) {
        switch (e->button()) {
            case Qt::LeftButton: return left;
            case Qt::RightButton: return left + 3;
            case Qt::MiddleButton: return left + 6;
            default: return 0;
        }
    }
    void report(UINT message, QMouseEvent* e) {
        if (!message) return;
        // Relative to the popup's own corner, not to the screen.
        QPoint at = e->position().toPoint();
        ws_.shell().tipMouse(tip_, message, at.x(), at.y());  // may hide and delete this popup later
    }
    // Falls back to the primary screen for a point outside all screens, and to a large fixed area
    // when there is no screen, so present() has a rectangle to clamp against.
    QRect screenArea(QPoint point) const {
        QScreen* screen = QGuiApplication::screenAt(point);
        if (!screen) screen = QGuiApplication::primaryScreen();
        return screen ? screen->geometry() : QRect(0, 0, 1 << 15, 1 << 15);
    }

    WindowSystem& ws_;
    HWND tip_;
    TipView view_;
    bool stemUp_ = true;
    int stemX_ = kStemInset;
};

QtShell::QtShell(WindowSystem& ws, QDBusConnection bus, QObject* parent)
    : QObject(parent), ws_(ws), bus_(std::move(bus)) {
    // Must come before watchTrayWindow(), which listens to the window stored in tray_.
    tray_ = trayIdentity();
    watchTrayWindow();
    qApp->installNativeEventFilter(this);
    if (bus_.isConnected()) {
        // The bus tells when the watcher comes, goes or is replaced; asked once, then heard.
        auto* watch = new QDBusServiceWatcher(QLatin1String(kStatusNotifierWatcher), bus_,
                                              QDBusServiceWatcher::WatchForOwnerChange, this);
        // The new owner is empty when the watcher leaves, and reconsider() then turns to the X
        // tray if there is one.
        connect(watch, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& owner) {
                    watcher_ = owner;
                    reconsider();
                });
        // Asked after the watch is connected, so that a change in between is not missed.
        if (const QDBusReply<QString> owner = bus_.interface()->serviceOwner(QLatin1String(kStatusNotifierWatcher));
            owner.isValid())
            watcher_ = owner.value();
        bus_.connect(QLatin1String(kNotifications), QLatin1String(kNotificationsPath), QLatin1String(kNotifications),
                     QStringLiteral("ActionInvoked"), this, SLOT(notificationAction(uint, QString)));
    }
    // Set directly and not through reconsider(), so that starting up does not count as a tray
    // appearing.
    shown_ = !watcher_.isEmpty() ? watcher_ : tray_ ? QString::number(tray_) : QString();
    // From here on the shell may call in, so the tray state above has to be settled first.
    ws_.shell().setTrayHost(this);
    ws_.shell().setTipPresenter(this);
}

QtShell::~QtShell() {
    qApp->removeNativeEventFilter(this);
    // The shell lets go of both roles before the icons and popups are deleted, so it cannot call
    // into a half-destroyed object.
    ws_.shell().setTipPresenter(nullptr);
    ws_.shell().setTrayHost(nullptr);
    for (auto& [key, item] : items_) delete item;
    for (auto& [key, icon] : icons_) delete icon;
    // Popups have no parent that would delete them. The pointer is null for one that already
    // closed, and deleting null does nothing.
    for (auto& [hwnd, popup] : tips_) delete popup.data();
}

namespace {

// Null on platforms other than xcb, which is how the X parts below switch themselves off. The
// connection belongs to Qt and must not be closed here.
xcb_connection_t* xcbConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Waits for the server's reply. The 0 passed to xcb_intern_atom creates a missing atom, so
// XCB_ATOM_NONE comes back only when the request fails. xcb leaves freeing the reply to its
// caller.
xcb_atom_t atomOf(xcb_connection_t* c, const std::string& name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.c_str()), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    xcb_atom_t atom = reply->atom;
    free(reply);
    return atom;
}

// Adds StructureNotify to what this client hears from a window, keeping what Qt asked for.
void hearStructure(xcb_connection_t* c, xcb_window_t window) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (!a) return;
    // X replaces a client's event mask as a whole, so the present one is read and extended.
    const std::uint32_t mask = a->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    free(a);
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

// The screen is the number after the last dot of DISPLAY: ":0.1" gives _NET_SYSTEM_TRAY_S1, while
// ":0" or no DISPLAY gives _NET_SYSTEM_TRAY_S0.
std::string traySelectionName() {
    int screen = 0;
    if (const char* display = std::getenv("DISPLAY"))
        if (const char* dot = std::strrchr(display, '.')) screen = std::atoi(dot + 1);
    return "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
}

}  // namespace

// A tray that ends and one that starts are told by X: the owner window's DestroyNotify, and
// the MANAGER message a new tray sends to the root window. Watching the events (not only the
// owner's id, which a quickly restarted tray may get again) sees every restart.
void QtShell::watchTrayWindow() {
    xcb_connection_t* c = xcbConnection();
    if (!c) return;
    // Needed once, as atoms and the root window stay the same for the connection. Later calls only
    // add the new tray's window.
    if (!managerAtom_) {
        managerAtom_ = atomOf(c, "MANAGER");
        selectionAtom_ = atomOf(c, traySelectionName());
        hearStructure(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root);
    }
    if (tray_ > 1) hearStructure(c, xcb_window_t(tray_));
}

bool QtShell::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t" || !message) return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // X sets the top bit on events that a client sent, as a tray does with its MANAGER message, so
    // it is masked off before comparing.
    switch (event->response_type & ~0x80) {
        case XCB_DESTROY_NOTIFY: {
            auto* destroyed = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
            // Queued, so that icons are taken away and added again from the event loop, not in the
            // middle of Qt's handling of this event.
            if (tray_ > 1 && destroyed->window == xcb_window_t(tray_))
                QMetaObject::invokeMethod(this, [this] { trayWindowGone(); }, Qt::QueuedConnection);
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            auto* cm = reinterpret_cast<xcb_client_message_event_t*>(event);
            // MANAGER announces owners of other selections too; the second data word says which
            // one it is about.
            if (managerAtom_ && cm->type == managerAtom_ && cm->data.data32[1] == selectionAtom_)
                QMetaObject::invokeMethod(this, [this] { checkTray(); }, Qt::QueuedConnection);
            break;
        }
        default:
            break;
    }
    // The events are only watched; Qt still has to handle them.
    return false;
}

void QtShell::trayWindowGone() {
    if (tray_ == 0) return;
    // With 0 stored, reconsider() can report the loss, and checkTray() takes even an unchanged
    // window id for a new tray.
    tray_ = 0;
    reconsider();
    checkTray();  // a new tray may already be there, even under the same window id
}

unsigned long QtShell::trayIdentity() {
    if (xcb_connection_t* c = xcbConnection()) {
        {
            // The constructor calls this before watchTrayWindow() has stored the atom, so the name
            // is then looked up here.
            const xcb_atom_t selection = selectionAtom_ ? selectionAtom_ : atomOf(c, traySelectionName());
            if (selection == XCB_ATOM_NONE) return 0;
            auto ownerCookie = xcb_get_selection_owner(c, selection);
            xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(c, ownerCookie, nullptr);
            if (!owner) return 0;
            unsigned long window = owner->owner;
            free(owner);
            return window;
        }
    }
    // Elsewhere only the D-Bus tray is reached.
    return 0;
}

void QtShell::checkTray() {
    unsigned long now = trayIdentity();
    if (now == tray_) return;
    tray_ = now;
    // Each new owner window has to be listened to as well, or its end would go unnoticed.
    watchTrayWindow();
    reconsider();
}

void QtShell::reconsider() {
    // The watcher comes first: where a desktop has both, its X tray is most likely a bridge to it.
    const QString now = !watcher_.isEmpty() ? watcher_ : tray_ ? QString::number(tray_) : QString();
    // The string stands for the tray in use: the watcher's bus name, else the X window's number,
    // else empty. An X tray that comes or goes while a watcher is there changes nothing.
    if (now == shown_) return;
    // Stored before the shell is told, because available() answers from it and may be asked while
    // icons are added again.
    shown_ = now;
    // The icons go and their owners hear "TaskbarCreated", so they add them again where the
    // tray now is.
    if (now.isEmpty())
        ws_.shell().trayGone();
    else
        ws_.shell().trayAppeared();
}

bool QtShell::available() { return !shown_.isEmpty(); }

void QtShell::activated(HWND owner, UINT id, int why) {
    // The platform's mouse messages, as a click on the icon sends them.
    UINT down = 0, up = 0;
    switch (why) {
        case QSystemTrayIcon::Trigger: down = WM_LBUTTONDOWN, up = WM_LBUTTONUP; break;
        // There is no release message here, so up stays 0 and only one message is sent.
        case QSystemTrayIcon::DoubleClick: down = WM_LBUTTONDBLCLK; break;
        case QSystemTrayIcon::Context: down = WM_RBUTTONDOWN, up = WM_RBUTTONUP; break;
        case QSystemTrayIcon::MiddleClick: down = WM_MBUTTONDOWN, up = WM_MBUTTONUP; break;
        default: return;
    }
    // The owner's reaction to the first message may destroy this object, so the guard is checked
    // before ws_ is used again.
    QPointer<QtShell> alive(this);
    ws_.shell().iconMouse(owner, id, down);
    if (up && alive) ws_.shell().iconMouse(owner, id, up);
}

void QtShell::showOnBus(const NotifyIconView& view) {
    // A reference into the map: the first call for an icon creates an empty slot, which is filled
    // below or erased again if registering fails, so no null entry stays behind.
    StatusNotifierItem*& item = items_[{view.owner, view.id}];
    if (!item) {
        item = new StatusNotifierItem(bus_, this);
        if (!item->registered()) {
            // Another icon of this program holds the item's place on the bus.
            qWarning("korvel: a second tray icon cannot be shown on the D-Bus tray");
            delete std::exchange(item, nullptr);
            items_.erase({view.owner, view.id});
            return;
        }
        const HWND owner = view.owner;
        const UINT id = view.id;
        connect(item, &StatusNotifierItem::activated, this,
                [this, owner, id](QSystemTrayIcon::ActivationReason why) { activated(owner, id, why); });
        // Picture, tip and hidden state are set first, so the item is complete when announce() is
        // called.
        item->setIcon(imageOf(ws_.shell(), view.icon));
        item->setToolTip(QString::fromStdString(view.tip));
        item->setHidden(view.hidden);
        item->announce();
        return;
    }
    item->setIcon(imageOf(ws_.shell(), view.icon));
    item->setToolTip(QString::fromStdString(view.tip));
    item->setHidden(view.hidden);
}

// A balloon on the D-Bus tray is a desktop notification; its click comes back as its default
// action.
void QtShell::notifyOnBus(const NotifyIconView& view) {
    if (view.infoText.empty()) return;  // a notification leaves by itself
    QDBusMessage notify = QDBusMessage::createMethodCall(QLatin1String(kNotifications), QLatin1String(kNotificationsPath),
                                                         QLatin1String(kNotifications), QStringLiteral("Notify"));
    static const char* const kIcons[] = {"", "dialog-information", "dialog-warning", "dialog-error"};
    // In the order Notify expects: program name, id to replace (0 for none), icon, title, text,
    // actions, hints, time shown. The mask keeps the index inside the table: flags of 0x11 give 1,
    // dialog-information.
    notify << QString::fromStdString(view.tip) << uint(0) << QString::fromLatin1(kIcons[view.infoFlags & 3])
           << QString::fromStdString(view.infoTitle) << QString::fromStdString(view.infoText)
           << QStringList{QStringLiteral("default"), QString()} << QVariantMap() << kBalloonShownMs;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(notify), this);
    const std::pair<HWND, UINT> key{view.owner, view.id};
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, key](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<uint> reply = *call;
        // Only the reply tells the id that a later ActionInvoked will carry. A failed call leaves
        // no entry.
        if (reply.isValid()) notifications_[reply.value()] = key;
        call->deleteLater();
    });
}

void QtShell::notificationAction(uint id, const QString& action) {
    // The signal also tells of other programs' notifications; their ids are not in the map and are
    // dropped.
    auto it = notifications_.find(id);
    if (it == notifications_.end()) return;
    const auto [owner, icon] = it->second;
    notifications_.erase(it);
    // The icon may have been removed while its notification was still on screen; the click then
    // goes nowhere.
    if (action == QLatin1String("default") && items_.count({owner, icon})) ws_.shell().balloonClicked(owner, icon);
}

void QtShell::showIcon(const NotifyIconView& view) {
    if (!watcher_.isEmpty()) return showOnBus(view);
    // Only ever made while no watcher is there, so Qt settles on the X tray for good.
    QSystemTrayIcon*& icon = icons_[{view.owner, view.id}];
    // Created and connected on the first call for this owner and id; later calls only refresh
    // picture, tip and visibility.
    if (!icon) {
        icon = new QSystemTrayIcon(this);
        const HWND owner = view.owner;
        const UINT id = view.id;
        connect(icon, &QSystemTrayIcon::activated, this,
                [this, owner, id](QSystemTrayIcon::ActivationReason why) { activated(owner, id, why); });
        connect(icon, &QSystemTrayIcon::messageClicked, this,
                [this, owner, id] { ws_.shell().balloonClicked(owner, id); });
    }
    icon->setIcon(iconOf(ws_.shell(), view.icon));
    icon->setToolTip(QString::fromStdString(view.tip));
    icon->setVisible(!view.hidden);
}

// Looks in both maps, because the icon may have been made under either tray. Entries are erased
// before the objects are gone, so showing the same icon again makes a new object.
void QtShell::removeIcon(HWND owner, UINT id) {
    if (auto item = items_.find({owner, id}); item != items_.end()) {
        item->second->withdraw();     // at once: the icon may be added again right away
        item->second->deleteLater();  // we may be inside its own signal
        items_.erase(item);
    }
    auto it = icons_.find({owner, id});
    if (it == icons_.end()) return;
    QSystemTrayIcon* icon = it->second;
    icons_.erase(it);
    icon->hide();
    icon->deleteLater();  // we may be inside one of its own signals
}

void QtShell::showBalloon(const NotifyIconView& view) {
    // Decided by where the icon was made, not by whether a watcher is there now.
    if (items_.count({view.owner, view.id})) return notifyOnBus(view);
    auto it = icons_.find({view.owner, view.id});
    if (it == icons_.end()) return;
    if (view.infoText.empty()) {
        it->second->showMessage(QString(), QString(), QSystemTrayIcon::NoIcon, 0);  // closes it
        return;
    }
    static const QSystemTrayIcon::MessageIcon kIcons[] = {QSystemTrayIcon::NoIcon, QSystemTrayIcon::Information,
                                                          QSystemTrayIcon::Warning, QSystemTrayIcon::Critical};
    it->second->showMessage(QString::fromStdString(view.infoTitle), QString::fromStdString(view.infoText),
                            kIcons[view.infoFlags & 3], kBalloonShownMs);
}

std::optional<RECT> QtShell::iconGeometry(HWND owner, UINT id) {
    // Only X tray icons have a known place; one on the D-Bus tray gives nullopt.
    auto it = icons_.find({owner, id});
    if (it == icons_.end() || !it->second->isVisible()) return std::nullopt;
    QRect g = it->second->geometry();
    if (!g.isValid() || g.isEmpty()) return std::nullopt;
    if (auto onScreen = embeddedGeometry(it->second)) g = *onScreen;
    // QRect::right() is the last pixel inside, so the edge is computed from the width: left 10 and
    // width 22 give 32, not 31.
    return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

// An icon embedded in an X tray: Qt knows its size but not where the tray put it (its window
// was reparented into the tray's), so X is asked. The icon's window is the visible
// "QSystemTrayIconSys" carrying its tip; nullopt when it is not one clear window.
std::optional<QRect> QtShell::embeddedGeometry(QSystemTrayIcon* icon) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return std::nullopt;
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The class is private to Qt and can be told only by its name. If none matches,
        // iconGeometry() keeps Qt's own rectangle.
        if (qstrcmp(w->metaObject()->className(), "QSystemTrayIconSys") != 0 || !w->isVisible()) continue;
        if (w->toolTip() != icon->toolTip()) continue;
        // Two visible icons with the same tip cannot be told apart, so neither is taken.
        if (found) return std::nullopt;
        found = w;
    }
    if (!found) return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Asks where the window's own corner lies on the root window, which works however deeply the
    // tray has nested it.
    auto cookie = xcb_translate_coordinates(c, xcb_window_t(found->winId()), root, 0, 0);
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(c, cookie, nullptr);
    if (!at) return std::nullopt;
    QRect where(at->dst_x, at->dst_y, found->width(), found->height());
    free(at);
    return where;
}

void QtShell::showTip(HWND tip, const TipView& view) {
    // Null for a tip not shown before and for one whose popup closed and deleted itself; both get
    // a new popup.
    QPointer<TipPopup>& popup = tips_[tip];
    if (!popup) popup = new TipPopup(ws_, tip);
    popup->present(view);
}

void QtShell::hideTip(HWND tip) {
    auto it = tips_.find(tip);
    if (it == tips_.end()) return;
    QPointer<TipPopup> popup = it->second;
    // Erased first, so a tip shown again at once gets a new popup and not the one about to be
    // deleted.
    tips_.erase(it);
    if (popup) {
        popup->hide();
        popup->deleteLater();  // a mouse handler of its own may be running
    }
}

// Null also for an icon that is on the D-Bus tray. The shell keeps ownership, and removeIcon()
// ends the object's life.
QSystemTrayIcon* QtShell::trayIcon(HWND owner, UINT id) const {
    auto it = icons_.find({owner, id});
    return it == icons_.end() ? nullptr : it->second;
}

StatusNotifierItem* QtShell::statusNotifierItem(HWND owner, UINT id) const {
    auto it = items_.find({owner, id});
    return it == items_.end() ? nullptr : it->second;
}

// Also null when the entry is still there but its popup has deleted itself.
QWidget* QtShell::tipPopup(HWND tip) const {
    auto it = tips_.find(tip);
    return it == tips_.end() ? nullptr : it->second.data();
}

}  // namespace korvel::winsys
