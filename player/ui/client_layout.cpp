/*
 * Carries out the docking decisions on the real widgets. A resize or a docking request first
 * records whether the playlist may show, then goes to the DockLayout member, which works out the
 * numbers and calls back into the LayoutTarget methods here. Those methods move the splitter,
 * playlist and labels they were handed by reference, so the widgets must outlive their use here.
 */
#include "player/ui/client_layout.h"

#include "player/ui/caption_text.h"
#include "player/ui/five_pane_splitter.h"
#include "player/ui/text_ellipsis.h"

#include <QLabel>
#include <QWidget>

namespace korvel::ui {

namespace {
QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.width, r.height); }
constexpr Pane kSides[] = {Pane::Left, Pane::Top, Pane::Bottom, Pane::Right};
}  // namespace

ClientLayout::ClientLayout(Parts parts) : p_(parts) {}

void ClientLayout::WindowResize(const WindowState& window) {
    // applyDock reads this flag during the call below, so it must be set first.
    playlistVisible_ = window.playlistVisible && !window.fullScreen;
    dock_.WindowResize(window);
}

void ClientLayout::dockFor(const WindowState& window) {
    playlistVisible_ = window.playlistVisible && !window.fullScreen;
    dock_.dockFor(window);
}

void ClientLayout::setPaneLocks(const DockState& dock) {
    for (Pane pane : {Pane::Left, Pane::Top, Pane::Centre, Pane::Bottom, Pane::Right}) {
        p_.splitter.setWidthLocked(pane, dock[pane].widthLocked);
        p_.splitter.setHeightLocked(pane, dock[pane].heightLocked);
    }
}

void ClientLayout::applyDock(const DockState& dock, const Rect& clientArea) {
    for (Pane side : kSides) p_.splitter.setPaneSize(side, dock[side].size);
    if (dock.playlistPane) {
        p_.splitter.setControl(*dock.playlistPane, &p_.playlist);
    } else if (dock.fill) {
        // Emptying the slot matters for the way back: setControl returns early when the pane
        // already holds the same control, so a stale entry would leave the playlist outside the
        // splitter.
        for (Pane side : kSides)
            if (p_.splitter.control(side) == &p_.playlist) p_.splitter.setControl(side, nullptr);
        if (p_.playlist.parentWidget() != &p_.window) p_.playlist.setParent(&p_.window);
        p_.playlist.setGeometry(toQRect(clientArea));
    }
    setPaneLocks(dock);
    // Leaving a pane or changing parent hides the widget, so visibility is settled after both.
    p_.playlist.setVisible(playlistVisible_);
    p_.playlist.raise();
}

void ClientLayout::repaintChrome() {
    if (onRepaintChrome) onRepaintChrome();
}

QLabel& ClientLayout::label(LayoutLabel which) const {
    switch (which) {
        case LayoutLabel::Rate: return p_.rate;
        case LayoutLabel::TimeElapsed: return p_.time;
        case LayoutLabel::Volume: break;
    }
    return p_.volume;
}

void ClientLayout::placeLabel(LayoutLabel which, int left, int top) {
    QLabel& l = label(which);
    l.adjustSize();
    l.move(left, top);
}

int ClientLayout::labelWidth(LayoutLabel which) const {
    QLabel& l = label(which);
    // The label is sized to its current text first, so centring uses the fresh width.
    l.adjustSize();
    return l.width();
}

void ClientLayout::placeFilledPlaylist(const Rect& area) { p_.playlist.setGeometry(toQRect(area)); }

void ClientLayout::placeSplitter(const Rect& area) { p_.splitter.setGeometry(toQRect(area)); }

void ClientLayout::rememberSize(int width, int height) {
    if (onRememberSize) onRememberSize(width, height);
}

void ClientLayout::placeCaption(const Rect& area) {
    p_.caption.setGeometry(toQRect(area));
    // The shortened text depends on the label's width, so it is made again after each placement.
    showTitle();
}

void ClientLayout::setTitle(const QString& title) {
    title_ = title;
    showTitle();
}

void ClientLayout::showTitle() {
    p_.caption.setToolTip(title_);
    p_.caption.setText(ModTxtEllipse(p_.caption, title_, kPathEllipsis));
}

}  // namespace korvel::ui
