#pragma once
// The main window's client area carried out with widgets: the five-pane splitter with the video
// frame in its centre and the playlist docked beside it, covering the client area or hidden;
// the labels of the bottom panel and the title in the title bar. The rules are DockLayout's.

#include "player/ui/dock_layout.h"

#include <QString>
#include <functional>

class QLabel;
class QWidget;

namespace korvel::ui {

class FivePaneSplitter;

class ClientLayout : public LayoutTarget {
public:
    struct Parts {
        QWidget& window;
        FivePaneSplitter& splitter;
        QWidget& playlist;
        QLabel& caption;
        QLabel& rate;
        QLabel& time;
        QLabel& volume;
    };
    explicit ClientLayout(Parts parts);

    // The window's resize, and the docking alone (the playlist shown or hidden).
    void WindowResize(const WindowState& window);
    void dockFor(const WindowState& window);
    const DockState& dock() const { return dock_.dock(); }

    // The full title; the label shows it shortened to its width.
    void setTitle(const QString& title);

    // Run by the resize: remember the size to save, repaint the drawn chrome.
    std::function<void(int width, int height)> onRememberSize;
    std::function<void()> onRepaintChrome;

    // LayoutTarget
    void setPaneLocks(const DockState& dock) override;
    void applyDock(const DockState& dock, const Rect& clientArea) override;
    void repaintChrome() override;
    void placeLabel(LayoutLabel label, int left, int top) override;
    int labelWidth(LayoutLabel label) const override;
    void placeFilledPlaylist(const Rect& area) override;
    void placeSplitter(const Rect& area) override;
    void rememberSize(int width, int height) override;
    void placeCaption(const Rect& area) override;

private:
    QLabel& label(LayoutLabel which) const;
    void showTitle();

    Parts p_;
    DockLayout dock_{*this};
    QString title_;
    bool playlistVisible_ = false;
};

}  // namespace korvel::ui
