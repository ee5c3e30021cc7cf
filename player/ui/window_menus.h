#pragma once
// The main window's menus as widgets, built from the menu tables: the menu bar on the menu
// strip with its shortcuts, the popup menus of the hidden menu form with their opening rules,
// the popup triggers of the playlist and the video panel, and the keys every player has. Every
// choice runs a command of the player's one table; the items show the states the player gives
// them by key. It is also the window side of the menus' commands (closing, options, help, the
// disc popup).

#include "player/core/command_table.h"
#include "player/core/events.h"
#include "player/core/menu_view.h"
#include "player/ui/menu_tree.h"

#include <QObject>
#include <QPoint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace korvel::core {
class PlayerView;
}
namespace korvel::playlist_control {
class FancyList;
}

namespace korvel::ui {

class WindowMenus : public QObject, public core::MenuView, private core::PlayerListener {
    Q_OBJECT
public:
    // The menu bar becomes a child of window; playlist and video open their popups with the
    // right button.
    WindowMenus(QWidget& window, playlist_control::FancyList& playlist, QWidget& video);
    ~WindowMenus() override;

    void attach(core::PlayerView& player);
    // Stops listening; before the player goes.
    void detach();

    QMenuBar* menuBar() const { return bar_; }
    // The menu bar's action of a key, and a popup menu or item by its name on the menu form.
    QAction* menuBarAction(std::string_view key) const;
    QMenu* popup(std::string_view name) const;
    QAction* popupAction(std::string_view name) const;
    // Opens a popup at a point of the screen; returns once it is closed.
    void openPopup(std::string_view name, QPoint globalPos);

    // The options dialog, once there is one: shown by the "Options" command.
    std::function<void()> optionsDialog;

    // core::MenuView
    void closeMainWindow() override;
    void showOptions() override;
    bool openDocument(const std::string& path) override;
    void showDiscMenu() override;

private:
    void buildMenuBar();
    void buildPopups();
    void buildKeys();
    // Runs a command of the table; false (and the refusal logged) for one the table refuses.
    bool run(std::string_view command, core::CommandArg arg = {});
    void applyState(const std::string& key);
    // An opening rule of the menu form, and the numbered arrays filled at opening.
    void opening(std::string_view menu);
    void fillDiscs(QMenu& menu);
    void fillRecent(QMenu& menu);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // core::PlayerListener
    void commandChanged(std::string_view key) override;

    QWidget& window_;
    QWidget& video_;
    QMenuBar* bar_;
    std::map<std::string, QAction*, std::less<>> barActions_;
    std::map<std::string, QMenu*, std::less<>> popups_;
    std::map<std::string, QAction*, std::less<>> popupActions_;
    core::PlayerView* player_ = nullptr;
};

}  // namespace korvel::ui
