/*
 * Builds five panes from a vertical splitter whose middle row is a horizontal one. Each pane is a
 * host widget that stays in place while controls move in and out of it. Changing a control or a
 * size goes through applySizes, which decides which sides show and gives the centre the rest;
 * changing a lock goes through applyStretch, which governs how later growth is shared.
 */
#include "player/ui/five_pane_splitter.h"

#include <QResizeEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace korvel::ui {

namespace {

constexpr int kBarWidth = 4;

QSplitter* makeSplitter(Qt::Orientation orientation, QWidget* parent) {
    auto* splitter = new QSplitter(orientation, parent);
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(kBarWidth);
    splitter->setOpaqueResize(true);
    return splitter;
}

QWidget* makeHost(QWidget* parent) {
    auto* host = new QWidget(parent);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return host;
}

}  // namespace

// The horizontal splitter is parented to the vertical one, so rows_ must stay declared before
// columns_.
FivePaneSplitter::FivePaneSplitter(QWidget* parent)
    : QWidget(parent), rows_(makeSplitter(Qt::Vertical, this)), columns_(makeSplitter(Qt::Horizontal, rows_)) {
    setObjectName(QStringLiteral("SSSplitMain"));
    // The window's edge-drag pointer shapes end at the splitter.
    setCursor(Qt::ArrowCursor);
    for (Pane pane : {Pane::Left, Pane::Top, Pane::Centre, Pane::Bottom, Pane::Right}) hosts_[index(pane)] = makeHost(this);
    // The order of adding fixes the indexes 0, 1 and 2 that applyStretch and applySizes rely on.
    rows_->addWidget(host(Pane::Top));
    rows_->addWidget(columns_);
    rows_->addWidget(host(Pane::Bottom));
    columns_->addWidget(host(Pane::Left));
    columns_->addWidget(host(Pane::Centre));
    columns_->addWidget(host(Pane::Right));
    for (Pane side : {Pane::Left, Pane::Top, Pane::Bottom, Pane::Right}) host(side)->hide();
    applyStretch();
}

void FivePaneSplitter::setControl(Pane pane, QWidget* control) {
    QPointer<QWidget>& slot = controls_[index(pane)];
    if (slot == control) return;
    if (control) {
        // A control lives in one pane at most, so its old slot is cleared; otherwise that pane
        // would still count as occupied.
        for (QPointer<QWidget>& other : controls_)
            if (other == control) other = nullptr;
    }
    if (slot) {
        slot->hide();
        slot->setParent(this);
    }
    slot = control;
    if (control) {
        // Moving a widget hides it: it shows again unless it was hidden on purpose.
        const bool hidden = control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide);
        host(pane)->layout()->addWidget(control);
        control->setVisible(!hidden);
    }
    applySizes();
}

void FivePaneSplitter::setPaneSize(Pane pane, int size) {
    sizes_[index(pane)] = std::max(0, size);
    applySizes();
}

QRect FivePaneSplitter::paneGeometry(Pane pane) const {
    const QWidget* h = host(pane);
    if (h->isHidden()) return {};
    return QRect(h->mapTo(this, QPoint(0, 0)), h->size());
}

void FivePaneSplitter::setWidthLocked(Pane pane, bool on) {
    widthLocks_[index(pane)] = on;
    applyStretch();
}

void FivePaneSplitter::setHeightLocked(Pane pane, bool on) {
    heightLocks_[index(pane)] = on;
    applyStretch();
}

void FivePaneSplitter::applyStretch() {
    // Growth goes to the unlocked panes; a locked pane keeps its size.
    const auto stretch = [](bool locked) { return locked ? 0 : 1; };
    columns_->setStretchFactor(0, stretch(widthLocked(Pane::Left)));
    columns_->setStretchFactor(1, stretch(widthLocked(Pane::Centre)));
    columns_->setStretchFactor(2, stretch(widthLocked(Pane::Right)));
    rows_->setStretchFactor(0, stretch(heightLocked(Pane::Top)));
    rows_->setStretchFactor(1, stretch(heightLocked(Pane::Centre)));
    rows_->setStretchFactor(2, stretch(heightLocked(Pane::Bottom)));
}

void FivePaneSplitter::applySizes() {
    // A side pane shows only with a control and a size; a hidden pane takes its bar with it.
    for (Pane side : {Pane::Left, Pane::Top, Pane::Bottom, Pane::Right}) {
        const bool shown = controls_[index(side)] && sizes_[index(side)] > 0;
        host(side)->setVisible(shown);
    }
    // isHidden tells whether the pane itself was hidden; isVisible would also be false while the
    // window is not yet on screen, and every size would come out 0.
    const auto shownSize = [&](Pane pane) { return host(pane)->isHidden() ? 0 : sizes_[index(pane)]; };
    const auto bars = [&](Pane a, Pane b) { return (shownSize(a) > 0 ? kBarWidth : 0) + (shownSize(b) > 0 ? kBarWidth : 0); };

    const int left = shownSize(Pane::Left), right = shownSize(Pane::Right);
    const int top = shownSize(Pane::Top), bottom = shownSize(Pane::Bottom);
    // With a width of 770 and a left pane of 256, one 4 pixel bar shows, so the centre gets 770 -
    // 256 - 4 = 510. The clamp keeps it at 0 when the sides need more than there is.
    const int centreWidth = std::max(0, width() - left - right - bars(Pane::Left, Pane::Right));
    const int centreHeight = std::max(0, height() - top - bottom - bars(Pane::Top, Pane::Bottom));
    // The column first: the row in its middle takes its width from it.
    rows_->setGeometry(rect());
    rows_->setSizes({top, centreHeight, bottom});
    columns_->setSizes({left, centreWidth, right});
}

void FivePaneSplitter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Pane sizes are not applied again here: the splitters share out the new space by their
    // stretch factors, so dragged bars are not reset.
    rows_->setGeometry(rect());
}

}  // namespace korvel::ui
