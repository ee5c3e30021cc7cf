/*
 * Builds the menu bar, the popups and the extra keys once, from static tables, and leads their
 * choices through run() to the player's commands. States come back by two paths: the player pushes
 * changes for the menu bar through commandChanged(), while a popup's states are worked out from
 * the player's facts each time it opens. Lists of discs, recent files and tracks are made anew at
 * opening too. The menus exist before a player is attached; until then commands are dropped and
 * those lists stay empty. The player is held by plain pointer, so detach() has to come before it
 * is destroyed.
 */
#include "player/ui/window_menus.h"

#include "player/core/player_view.h"
#include "player/playlist_control/event_codes.h"
#include "player/playlist_control/fancy_list.h"
#include "player/ui/access_keys.h"

#include <QAction>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShortcut>
#include <QUrl>
#include <QWidget>
#include <set>

Q_LOGGING_CATEGORY(lcMenus, "korvel.menus", QtInfoMsg)

namespace korvel::ui {

namespace {
QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A caption the player gives (a file title, a disc label) is shown as it is, not as access keys.
QString plainCaption(const std::string& caption) { return text(caption).replace(QLatin1Char('&'), QStringLiteral("&&")); }
}  // namespace

WindowMenus::WindowMenus(QWidget& window, playlist_control::FancyList& playlist, QWidget& video)
    : window_(window), video_(video), bar_(new QMenuBar(&window)) {
    bar_->setObjectName(QStringLiteral("SmartMenuXP1"));
    bar_->setNativeMenuBar(false);
    // Has to be set before buildPopups(), which copies the bar's style sheet to the popups.
    bar_->setStyleSheet(text(menus::StyleSheet(menus::MenuAppearance{})));
    buildMenuBar();
    buildPopups();
    buildKeys();
    connect(&playlist, &playlist_control::FancyList::MouseDown, this, [this, &playlist](int button, int, float x, float y) {
        if (button != playlist_control::kRightButton) return;
        // The click is in the playlist's own coordinates and is mapped to the screen. The call
        // blocks until the popup has closed.
        openPopup(menus::kPlaylistPopup, playlist.mapToGlobal(QPoint(static_cast<int>(x), static_cast<int>(y))));
        // The items' states follow the list again once it has closed.
        opening(menus::kPlaylistPopup);
    });
    video_.installEventFilter(this);
}

WindowMenus::~WindowMenus() { detach(); }

// Subscribing only brings later changes, so every menu bar action is first brought up to date
// here. A player attached earlier has to be detached before another is given, as only the current
// one is ever unsubscribed.
void WindowMenus::attach(core::PlayerView& player) {
    player_ = &player;
    player.events().subscribe(*this);
    for (const auto& [key, action] : barActions_) applyState(key);
}

// A second call does nothing, so the destructor can call it whether or not the owner already has.
void WindowMenus::detach() {
    if (player_) player_->events().unsubscribe(*this);
    player_ = nullptr;
}

// Having no player or an empty command returns false without a log line; only a refusal by the
// player is logged.
bool WindowMenus::run(std::string_view command, core::CommandArg arg) {
    if (!player_ || command.empty()) return false;
    const core::CommandResult result = player_->Execute(command, std::move(arg));
    if (!result) qCWarning(lcMenus).noquote() << "the menus' command was refused:" << QString::fromStdString(result.message);
    return static_cast<bool>(result);
}

void WindowMenus::buildMenuBar() {
    const auto& tree = menus::MenuBarTree();
    std::set<std::string_view> parents;
    // The table is flat: a row whose key another row names as its parent becomes a menu, the
    // others become plain items.
    for (const auto& item : tree) parents.insert(item.parent);
    std::map<std::string_view, QMenu*> menusByKey;
    std::string accessLetters;  // taken by the titles so far
    for (const auto& item : tree) {
        // at() throws for a parent not built yet, so a row has to come after its parent's in the
        // table.
        QWidget* parentWidget = item.parent.empty() ? static_cast<QWidget*>(bar_) : menusByKey.at(item.parent);
        if (item.kind == menus::ItemKind::Separator) {
            static_cast<QMenu*>(parentWidget)->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (parents.count(item.key)) {
            QMenu* menu = item.parent.empty() ? bar_->addMenu(text(menus::ShownCaption(item.caption, accessLetters)))
                                              : static_cast<QMenu*>(parentWidget)->addMenu(text(item.caption));
            menu->setObjectName(text(item.key));
            menusByKey[item.key] = menu;
            action = menu->menuAction();
            // The drives are listed afresh whenever their menu opens.
            if (item.key == "OpenDVD") connect(menu, &QMenu::aboutToShow, this, [this] { run("rescanDiscs"); });
        } else {
            action = static_cast<QMenu*>(parentWidget)->addAction(text(item.caption));
            const std::string key = item.key;
            // Qt flips a checkable action before it emits triggered(). Clicking the chosen item
            // again would therefore clear its mark, and a refused choice would keep one; applying
            // the states of the whole group puts both right.
            connect(action, &QAction::triggered, this, [this, key] {
                run(key);
                // A choice shows the player's word, also when it was chosen again.
                if (const auto group = menus::ChoiceGroupOf(key))
                    for (const std::string& member : *group) applyState(member);
            });
        }
        action->setObjectName(text(item.key));
        action->setCheckable(item.kind == menus::ItemKind::Choice);
        action->setChecked(item.checked);
        action->setEnabled(item.enabled);
        action->setVisible(item.visible);
        if (item.shortcut) {
            action->setShortcut(QKeySequence::fromString(text(menus::ShortcutText(*item.shortcut))));
            // The window holds it too: the keys work while the menu bar is hidden (full screen).
            window_.addAction(action);
        }
        // Titles of menus are stored as well as items, so the player can enable, hide or rename a
        // whole menu by its key.
        barActions_[item.key] = action;
    }
}

void WindowMenus::buildPopups() {
    const auto& tree = menus::PopupTree();
    std::set<std::string_view> parents;
    for (const auto& item : tree) parents.insert(item.parent);
    for (const auto& item : tree) {
        // As in the menu bar's table, parents have to come before their children, or at() throws.
        QMenu* parent = item.parent.empty() ? nullptr : popups_.at(std::string(item.parent));
        if (item.separator) {
            parent->addSeparator();
            continue;
        }
        const std::string name(item.name);
        // A row without a parent is a popup of its own, owned by the window; a nested one becomes
        // a submenu of its parent.
        if (parents.count(item.name) || item.parent.empty()) {
            QMenu* menu = parent ? parent->addMenu(text(item.caption)) : new QMenu(text(item.caption), &window_);
            menu->setObjectName(text(item.name));
            menu->setStyleSheet(bar_->styleSheet());
            popups_[name] = menu;
            // The submenu's title can then be enabled or disabled by an opening rule like any
            // other item.
            popupActions_[name] = menu->menuAction();
            // aboutToShow comes before the menu is drawn, so states and lists are current when it
            // appears. Submenus are connected too and are refreshed when they open themselves.
            connect(menu, &QMenu::aboutToShow, this, [this, name] { opening(name); });
            continue;
        }
        // filled at opening
        if (item.name == "dvdsList" || item.name == "mnuRecent" || item.name == "mnuAudioTracks" ||
            item.name == "mnuSubtitleTracks")
            continue;
        QString caption = text(item.caption);
        // Qt shows the text after the tab in the shortcut column but binds no key to it.
        if (!item.shortcut.empty()) caption += QLatin1Char('\t') + text(item.shortcut);
        QAction* action = parent->addAction(caption);
        action->setObjectName(text(item.name));
        const std::string command(item.command);
        // Only a command that belongs to a choice group gets a check mark.
        action->setCheckable(menus::ChoiceGroupOf(command).has_value());
        connect(action, &QAction::triggered, this, [this, command] { run(command); });
        popupActions_[name] = action;
    }
}

void WindowMenus::buildKeys() {
    for (const menus::ExtraKey& key : menus::ExtraKeys()) {
        auto* shortcut = new QShortcut(QKeySequence::fromString(text(key.keys)), &window_);
        shortcut->setContext(Qt::WindowShortcut);
        const std::string command(key.command);
        // A key without a number runs its command with an empty argument.
        const core::CommandArg arg = key.number ? core::CommandArg(*key.number) : core::CommandArg();
        connect(shortcut, &QShortcut::activated, this, [this, command, arg] { run(command, arg); });
    }
}

// The three lookups return null for an unknown name and add nothing to the maps.
QAction* WindowMenus::menuBarAction(std::string_view key) const {
    const auto found = barActions_.find(key);
    return found == barActions_.end() ? nullptr : found->second;
}

QMenu* WindowMenus::popup(std::string_view name) const {
    const auto found = popups_.find(name);
    return found == popups_.end() ? nullptr : found->second;
}

QAction* WindowMenus::popupAction(std::string_view name) const {
    const auto found = popupActions_.find(name);
    return found == popupActions_.end() ? nullptr : found->second;
}

void WindowMenus::openPopup(std::string_view name, QPoint globalPos) {
    // exec() runs its own event loop, so player events and timers are still handled while the
    // popup is open, and states may have changed when it returns. An unknown name opens nothing.
    if (QMenu* menu = popup(name)) menu->exec(globalPos);
}

void WindowMenus::opening(std::string_view menu) {
    // Without a player the rules are applied to default facts. Names that have no action are
    // skipped.
    const core::PlayerFacts facts = player_ ? player_->facts() : core::PlayerFacts{};
    for (const auto& [name, state] : menus::OnOpening(menu, facts)) {
        if (QAction* action = popupAction(name)) {
            action->setEnabled(state.enabled);
            action->setChecked(state.checked);
        }
    }
    if (menu == "mnuOpenDVD") fillDiscs(*popup(menu));
    if (menu == "mnuRecentMenu") fillRecent(*popup(menu));
    if (menu == "mnuAudioTrackMenu") fillTracks(*popup(menu), "mnuAudioTracks");
    if (menu == "mnuSubtitlesMenu") fillTracks(*popup(menu), "mnuSubtitleTracks");
}

// Only the items named after the array are replaced, so the menu's fixed items survive; the disc
// and recent menus are cleared whole instead.
void WindowMenus::fillTracks(QMenu& menu, std::string_view array) {
    const QString prefix = text(array) + QLatin1Char('(');
    // actions() returns a copy of the list, so deleting while looping is allowed; a deleted action
    // also leaves the menu.
    for (QAction* action : menu.actions())
        if (action->objectName().startsWith(prefix)) delete action;
    // The first fixed item left. Inserting each new item before it keeps the tracks in order above
    // the fixed ones; with null they are appended.
    QAction* first = menu.actions().isEmpty() ? nullptr : menu.actions().front();
    const auto add = [&](const QString& caption, int k) {
        auto* action = new QAction(caption, &menu);
        action->setObjectName(prefix + QString::number(k) + QLatin1Char(')'));
        menu.insertAction(first, action);
        return action;
    };
    if (!player_) return;
    // Subtitles: "Off" is item 0, the tracks follow; audio: the tracks from 0.
    const bool subtitles = array == "mnuSubtitleTracks";
    // Both names are string literals, so the view captured by the actions below stays valid.
    const std::string_view command = subtitles ? "selectSubtitle" : "selectAudioTrack";
    const int offset = subtitles ? 1 : 0;
    // For subtitles, track 1 ticks item 2, and a value of -1 ticks item 0, "Off".
    const int chosen = (subtitles ? player_->subtitleTrack() : player_->audioTrack()) + offset;
    QStringList captions;
    if (subtitles) captions << QStringLiteral("Off");
    for (const core::TrackItem& track : subtitles ? player_->subtitleTracks() : player_->audioTracks())
        captions << plainCaption(track.caption);
    // Only the audio list can be empty here, since subtitles have at least "Off".
    if (captions.isEmpty()) {
        add(QStringLiteral("<No audio tracks>"), 0)->setEnabled(false);
        return;
    }
    for (int k = 0; k < captions.size(); ++k) {
        QAction* action = add(captions[k], k);
        action->setCheckable(true);
        action->setChecked(k == chosen);
        // The command gets the item's number, not the track's: for subtitles 0 means "Off" and 1
        // the first track.
        connect(action, &QAction::triggered, this, [this, command, k] { run(command, k); });
    }
}

void WindowMenus::fillDiscs(QMenu& menu) {
    menu.clear();
    if (!player_) return;
    // The rescan has to come before the captions are read, or the menu would show the drives of
    // the previous scan.
    run("rescanDiscs");
    const std::vector<std::string> captions = player_->discMenuCaptions();
    const bool none = !player_->hasDiscDrives();
    for (std::size_t i = 0; i < captions.size(); ++i) {
        QAction* action = menu.addAction(plainCaption(captions[i]));
        action->setObjectName(QStringLiteral("dvdsList(%1)").arg(i));
        // With no drives, any caption the player still gives is shown but runs nothing.
        if (none) continue;
        const int index = static_cast<int>(i);
        connect(action, &QAction::triggered, this, [this, index] { run("openDrive", index); });
    }
}

void WindowMenus::fillRecent(QMenu& menu) {
    menu.clear();
    if (!player_) return;
    const auto& entries = player_->historyEntries();
    if (entries.empty()) {
        QAction* none = menu.addAction(QStringLiteral("<No History>"));
        none->setObjectName(QStringLiteral("mnuRecent(0)"));
        none->setEnabled(false);
        return;
    }
    for (std::size_t k = 0; k < entries.size(); ++k) {
        QAction* action = menu.addAction(plainCaption(core::HistoryCaption(entries[k])));
        action->setObjectName(QStringLiteral("mnuRecent(%1)").arg(k));
        action->setData(QString::fromStdString(entries[k].path));
        // The file the item was made for, even if the list moved meanwhile.
        const std::string path = entries[k].path;
        connect(action, &QAction::triggered, this, [this, path] { run("openRecentFile", path); });
    }
}

// Does nothing for a key without an action or a state, so callers need not check first. An empty
// caption keeps the text the action already has.
void WindowMenus::applyState(const std::string& key) {
    QAction* action = menuBarAction(key);
    if (!action || !player_ || !player_->HasState(key)) return;
    const core::CommandState& state = player_->State(key);
    action->setEnabled(state.enabled);
    if (action->isCheckable()) action->setChecked(state.checked);
    action->setVisible(state.visible);
    if (!state.caption.empty()) action->setText(plainCaption(state.caption));
}

void WindowMenus::commandChanged(std::string_view key) { applyState(std::string(key)); }

bool WindowMenus::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &video_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        openPopup(menus::kVideoPopup, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        // The press is consumed once the popup has closed, so the video widget does not see it.
        // Other events pass through.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void WindowMenus::closeMainWindow() {
    // After the current message: a timer's tick or a menu's choice ends first.
    QMetaObject::invokeMethod(&window_, &QWidget::close, Qt::QueuedConnection);
}

void WindowMenus::showOptions() {
    if (optionsDialog) optionsDialog();
    else qCInfo(lcMenus) << "the options dialog is not there yet";
}

bool WindowMenus::openDocument(const std::string& path) {
    const QString file = QString::fromStdString(path);
    if (!QFileInfo::exists(file)) return false;
    // True means that the desktop took the request, not that the document was shown.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void WindowMenus::showDiscMenu() {
    // The point is worked out from the window's height, in window coordinates, and then mapped to
    // the screen.
    const menus::Point at = menus::DiscPopupPoint(window_.height());
    openPopup("mnuOpenDVD", window_.mapToGlobal(QPoint(at.x, at.y)));
}

}  // namespace korvel::ui
