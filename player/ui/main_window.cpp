#include "player/ui/main_window.h"

#include "player/core/media_files.h"
#include "player/core/open_dialog.h"
#include "player/core/player_view.h"
#include "player/core/playlist_file.h"
#include "player/core/volume_slider.h"
#include "platform/system/program_folder.h"
#include "player/playlist_control/fancy_list.h"
#include "player/common/window_geometry.h"
#include "player/ui/about_dialog.h"
#include "player/ui/audio_logo.h"
#include "player/ui/chrome_focus.h"
#include "player/ui/chrome_tab_order.h"
#include "player/ui/empty_hint.h"
#include "player/ui/skin_style.h"
#include "player/ui/client_layout.h"
#include "player/ui/five_pane_splitter.h"
#include "player/ui/native_position.h"
#include "player/ui/preview_popup.h"
#include "player/ui/progress_bar.h"
#include "player/ui/video_pane.h"
#include "player/ui/window_manager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QUrl>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <QToolTip>
#include <QHelpEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcWindow, "korvel.window", QtInfoMsg)

namespace korvel::ui {

using core::ChromeButton;
using playlist_control::FancyList;

namespace {

QRect toQRect(const chrome::Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }
constexpr int index(ChromeButton button) { return static_cast<int>(button); }
const QColor kBackground(0x16, 0x19, 0x1e);

}  // namespace

MainWindow::MainWindow(const SkinImages& skin, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      skin_(skin),
      lblCaption_(new QLabel(this)),
      SSSplitMain_(new FivePaneSplitter(this)),
      FancyList1_(new FancyList(SSSplitMain_)),
      fraVideo_(new VideoPane(SSSplitMain_)),
      VLCAudioLogo_(new AudioLogo(QString::fromStdString(sys::programFolder() + "Audio.JPG"), fraVideo_)),
      progress_(new ProgressBar(skin_, this)),
      lblTimeElapsed_(new QLabel(QStringLiteral("00:00:00 / 00:00:00"), this)),
      lblRate_(new QLabel(this)),
      status_(new QLabel(this)),
      cancelAdding_(new QLabel(this)),
      lblVolume_(new QLabel(QStringLiteral("0"), this)),
      volume_(new VolumeSlider(skin_, this)),
      preview_(new PreviewPopup(skin, this)) {
    setObjectName(QStringLiteral("frmMain"));
    // The video frame is a native window for the engine; its siblings (the caption, the bars)
    // stay plain widgets, so the window system's pointer position is the window's own and the
    // system move started from a press on them starts where the pointer is.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    // Every pixel is the paint's own: nothing to clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    QPalette frame = palette();
    frame.setColor(QPalette::Window, kBackground);
    frame.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    setPalette(frame);
    lblCaption_->setObjectName(QStringLiteral("lblCaption"));
    // The title label is part of the title bar: a press on it moves the window and a
    // double-click maximizes, exactly as on the bar itself, so the bar's own handling takes its
    // mouse (the window system's move then starts from the window's own press).
    lblCaption_->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblRate_->setObjectName(QStringLiteral("lblRate"));
    lblTimeElapsed_->setObjectName(QStringLiteral("lblTimeElapsed"));
    lblVolume_->setObjectName(QStringLiteral("lblVolume"));
    const auto styleLabel = [](QLabel* label, QColor colour, bool bold, int points = 9) {
        QFont font(QStringLiteral("Tahoma"), points);
        font.setBold(bold);
        label->setFont(font);
        QPalette text = label->palette();
        text.setColor(QPalette::WindowText, colour);
        label->setPalette(text);
    };
    // Light on the dark panel and title bar.
    styleLabel(lblCaption_, Qt::white, true);
    styleLabel(lblRate_, QColor(0xc8, 0xcc, 0xd4), true);
    styleLabel(lblTimeElapsed_, QColor(0xc8, 0xcc, 0xd4), true);
    styleLabel(status_, QColor(0xc8, 0xcc, 0xd4), false, 8);
    cancelAdding_->setObjectName(QStringLiteral("cancelAdding"));
    cancelAdding_->setFont(status_->font());
    cancelAdding_->setText(QStringLiteral("<a href=\"cancel\" style=\"color:#86f5e8\">Cancel</a>"));
    cancelAdding_->setToolTip(tr("Stop adding the files still waiting"));
    cancelAdding_->hide();
    connect(cancelAdding_, &QLabel::linkActivated, this, [this] {
        if (player_) player_->Execute("CancelAdding");
    });
    // Small: it has the 17 pixels right of the volume slider.
    styleLabel(lblVolume_, Qt::white, false, 7);
    // "100" in the 17 pixels between the slider's end and the window's edge, clear of the
    // border's outer line: right-aligned two pixels in, narrowed (or, where the font cannot
    // narrow, made smaller) until it fits.
    QFont small = lblVolume_->font();
    small.setPixelSize(8);
    lblVolume_->setFixedSize(17, 12);
    lblVolume_->setContentsMargins(0, 0, 2, 0);
    const auto fits = [&] {
        return QFontMetrics(small).horizontalAdvance(QStringLiteral("100")) <= lblVolume_->contentsRect().width();
    };
    for (int stretch = 95; !fits() && stretch >= 70; stretch -= 5) small.setStretch(stretch);
    for (int pixels = 7; !fits() && pixels >= 6; --pixels) small.setPixelSize(pixels);
    lblVolume_->setFont(small);
    lblVolume_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Entering these from the surface leaves it: no face stays hovered, no sizing arrow stays.
    for (QWidget* child : std::initializer_list<QWidget*>{SSSplitMain_, progress_, volume_}) child->installEventFilter(this);
    // The labels on the panel let the mouse through to the surface under them.
    for (QLabel* label : {lblTimeElapsed_, lblRate_, status_, lblVolume_})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    fraVideo_->setObjectName(QStringLiteral("fraVideo"));
    fraVideo_->onNativeWindowChanged = [this](std::uintptr_t window) {
        qCInfo(lcWindow) << "the video's native window was made anew; the engine draws into" << Qt::hex << window;
        if (onVideoWindowChanged) onVideoWindowChanged(window);
    };
    FancyList1_->setObjectName(QStringLiteral("FancyList1"));
    FancyList1_->hide();
    SSSplitMain_->setControl(Pane::Centre, fraVideo_);
    layout_ = std::make_unique<ClientLayout>(ClientLayout::Parts{*this, *SSSplitMain_, *FancyList1_, *lblCaption_,
                                                                 *lblRate_, *lblTimeElapsed_, *lblVolume_});
    layout_->onRememberSize = [this](int w, int h) {
        if (player_) player_->Execute("rememberSize", core::IntPair{w, h});
    };
    layout_->onRepaintChrome = [this] { update(); };
    lblRate_->hide();
    setAcceptDrops(true);
    makeButtonsFocusable();
    resize(common::kStartWidthPx, common::kStartHeightPx);
    layOutChrome();
}

void MainWindow::makeButtonsFocusable() {
    progress_->setAccessibleName(QStringLiteral("Position"));
    volume_->setAccessibleName(QStringLiteral("Volume"));
    QWidget* previous = volume_;
    QWidget::setTabOrder(FancyList1_, progress_);
    QWidget::setTabOrder(progress_, volume_);
    for (const ChromeButton button : chrome::TabOrder()) {
        const core::ButtonRow* row = core::FindButton(button);
        const std::string_view name = row ? row->name : std::string_view();
        auto* focus = new ChromeButtonFocus(button, QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), this);
        buttonFocus_[static_cast<std::size_t>(index(button))] = focus;
        connect(focus, &ChromeButtonFocus::pressed, this, &MainWindow::keyDown);
        connect(focus, &ChromeButtonFocus::released, this, [this](ChromeButton b) { keyUp(b, true); });
        connect(focus, &ChromeButtonFocus::cancelled, this, [this](ChromeButton b) { keyUp(b, false); });
        connect(focus, &ChromeButtonFocus::focusMoved, this, [this](ChromeButton b) { refreshButton(index(b)); });
        QWidget::setTabOrder(previous, focus);
        previous = focus;
    }
    // The menu strip and the video take no Tab focus; the playlist, the bars and the buttons do.
    fraVideo_->setFocusPolicy(Qt::NoFocus);
    // Enter on the list plays the selected entry and leaves the list where it is.
    connect(FancyList1_, &FancyList::ItemActivated, this, [this](int row) {
        if (const core::PlaylistEntry* entry = player_ ? player_->entryAt(row) : nullptr)
            player_->Execute("playEntry", entry->id);
    });
    connect(volume_, &VolumeSlider::stepped, this, [this](int direction) {
        if (player_) player_->Execute(direction > 0 ? "volumeUp" : "volumeDown");
    });
}

ChromeButtonFocus* MainWindow::buttonFocus(ChromeButton button) const {
    const int i = index(button);
    return i >= 0 && i < core::kChromeButtonCount ? buttonFocus_[static_cast<std::size_t>(i)] : nullptr;
}

namespace {
// The middle of the part of a piece that answers the mouse.
QPoint hitCentre(const chrome::Layout& layout, int i) {
    return toQRect(layout.hits[static_cast<std::size_t>(i)]).center();
}
}  // namespace

void MainWindow::keyDown(ChromeButton button) {
    const QPoint at = hitCentre(mouse_.layout(), index(button));
    apply(mouse_.press(at.x(), at.y()));
}

void MainWindow::keyUp(ChromeButton button, bool click) {
    const QPoint at = hitCentre(mouse_.layout(), index(button));
    apply(mouse_.release(at.x(), at.y()));
    if (click) apply(mouse_.click(at.x(), at.y()));
    // The pressed face goes back to normal, as when the pointer moves on.
    apply(mouse_.leave());
}

MainWindow::~MainWindow() { detach(); }

void MainWindow::detach() {
    VLCAudioLogo_->detach();
    if (player_) player_->events().unsubscribe(*this);
    player_ = nullptr;
    preview_->hide();
}

namespace {
std::vector<std::string> toPaths(const QStringList& files) {
    std::vector<std::string> paths;
    for (const QString& file : files) paths.push_back(file.toStdString());
    return paths;
}
}  // namespace

void MainWindow::attach(core::PlayerView& player) {
    player_ = &player;
    fraVideo_->installEventFilter(this);
    connect(progress_, &ProgressBar::leftButtonAt, this,
            [this, &player](int x) { player.Execute("progressPress", core::IntPair{x, progress_->width()}); });
    connect(progress_, &ProgressBar::otherButtonAt, this,
            [this, &player](int x) { player.Execute("progressOtherPress", core::IntPair{x, progress_->width()}); });
    connect(volume_, &VolumeSlider::pressedAt, this,
            [&player](int x) { player.Execute("volumeSlider", core::IntPair{x, chrome::kSliderWidth}); });
    // The bar also goes (and so the preview) while the window closes, after the player.
    connect(progress_, &ProgressBar::hoveredAt, this, [this](int x) {
        if (player_) player_->Execute("progressHover", core::IntPair{x, progress_->width()});
    });
    connect(progress_, &ProgressBar::left, this, [this] {
        if (player_) player_->Execute("progressLeave");
        else preview_->hide();
    });
    connect(FancyList1_, &FancyList::Click, this, [&player] { player.Execute("listClick"); });
    connect(FancyList1_, &FancyList::DblClick, this, [&player] { player.Execute("listDoubleClick"); });
    connect(FancyList1_, &FancyList::OLEDragDrop, this,
            [&player](const QStringList& files) { player.Execute("dropOnList", toPaths(files)); });

    player.events().subscribe(*this);
    VLCAudioLogo_->attach(player);
    // Show the state as it is now; events keep it in step from here on.
    for (int i = 0; i < core::kChromeButtonCount; ++i) buttonChanged(static_cast<ChromeButton>(i));
    captionChanged();
    progressChanged();
    rateLabelChanged();
    statusChanged();
    commandChanged("CancelAdding");
    volumeChanged();
    playlistShownChanged();
}

// ---- The drawn chrome ----------------------------------------------------------------------

void MainWindow::setMenuStrip(QWidget* bar) {
    menuStrip_ = bar;
    menuStrip_->installEventFilter(this);  // its menus open below it, where the window is
    placeMenuStrip();
}

void MainWindow::placeMenuStrip() {
    if (!menuStrip_) return;
    menuStrip_->setGeometry(15, 31, std::max(0, width() - 30), 26);
    menuStrip_->raise();
}

void MainWindow::layOutChrome() {
    const core::ScreenMetrics m = screen();
    mouse_.setMetrics({m.twipsPerPixelX, m.twipsPerPixelY, 64,
                       common::PixelsToTwips(common::kMinimumSizePx, m.twipsPerPixelX),
                       common::PixelsToTwips(common::kMinimumSizePx, m.twipsPerPixelY)});
    mouse_.setSize(width(), height());
    const chrome::Layout& l = mouse_.layout();
    progress_->setGeometry(toQRect(l.progress));
    volume_->move(l.slider.left, l.slider.top - VolumeSlider::kOverhang);
    for (std::size_t i = 0; i < buttonFocus_.size(); ++i)
        if (buttonFocus_[i]) buttonFocus_[i]->setGeometry(toQRect(l.drawn[i]));
    layOutClientArea();
    placeMenuStrip();
}

WindowState MainWindow::layoutState() const {
    WindowState state;
    state.width = width();
    state.height = height();
    state.minimized = isMinimized();
    state.maximized = isMaximized();
    state.fullScreen = videoFullScreen_;
    state.startupInProgress = !player_ || player_->StartupInProgress();
    state.playlistVisible = player_ && player_->playlistShown();
    state.configuredPosition = player_ ? player_->playlistPosition() : kPlaylistLeft;
    return state;
}

void MainWindow::layOutClientArea() {
    layout_->WindowResize(layoutState());
    const int h = height(), w = width();
    // Between the open button and the sound button.
    const int statusRight = w - 104 - 4;
    cancelAdding_->adjustSize();
    cancelAdding_->move(statusRight - cancelAdding_->width(), h - 28);
    const int statusWidth = statusRight - 116 - (cancelAdding_->isVisible() ? cancelAdding_->width() + 6 : 0);
    status_->setGeometry(116, h - 28, std::max(0, statusWidth), status_->sizeHint().height());
    showStatus();
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRegion& dirty = event->region();
    painter.setClipRegion(dirty);
    painter.fillRect(event->rect(), kBackground);
    if (videoFullScreen_) return;
    const bool muted = player_ && player_->muted();
    // In the table's order; only the pieces that meet the part to draw.
    for (const chrome::Piece& piece : mouse_.layout().pieces) {
        const QRect rect = toQRect(piece.rect);
        if (rect.isEmpty() || !dirty.intersects(rect)) continue;
        const int slot = chrome::PieceSlot(*piece.row, mouse_.state(piece.row->hit), muted);
        DrawSkinImage(painter, skin_, slot, rect.x(), rect.y(), rect.width(), rect.height());
    }
    for (const ChromeButtonFocus* focus : buttonFocus_)
        if (focus && focus->hasFocus()) skin::DrawFocusRing(painter, focus->geometry());
}

void MainWindow::repaintPieces(const std::vector<int>& indexes) {
    for (int i : indexes) refreshButton(i);
}

void MainWindow::refreshButton(int i) {
    if (i < 0 || i >= core::kChromeButtonCount) return;
    update(toQRect(mouse_.layout().drawn[static_cast<std::size_t>(i)]));
    // A disabled piece is skipped by Tab and reads as disabled to assistive technology.
    if (ChromeButtonFocus* focus = buttonFocus_[static_cast<std::size_t>(i)])
        focus->setEnabled(mouse_.state(i) != core::ButtonState::Disabled);
}

void MainWindow::apply(const chrome::Outcome& outcome) {
    repaintPieces(outcome.changed);
    if (outcome.sizeTwips && !isMaximized()) {
        const PixelSize size = SizeInPixels(outcome.sizeTwips->first, outcome.sizeTwips->second, screen());
        resize(size.width, size.height);
    }
    for (const chrome::Step& step : outcome.steps) {
        const auto button = static_cast<ChromeButton>(step.index);
        switch (step.kind) {
        case chrome::Step::PressButton:
            if (player_) player_->Execute("buttonPress", static_cast<int>(button));
            break;
        case chrome::Step::ReleaseButton:
            if (player_) player_->Execute("buttonRelease", static_cast<int>(button));
            break;
        case chrome::Step::ClickButton:
            if (player_) player_->Execute("buttonClick", static_cast<int>(button));
            break;
        case chrome::Step::Close:
            close();
            break;
        case chrome::Step::Minimize:
            showMinimized();
            break;
        case chrome::Step::ToggleMaximize:
            apply(mouse_.toggleMaximize(isMaximized()));
            break;
        case chrome::Step::Maximize:
            if (player_) player_->Execute("rememberPosition");
            maximizeWindow();
            break;
        case chrome::Step::Restore:
            restoreWindow();
            break;
        case chrome::Step::BeginWindowDrag:
            BeginWindowDrag();
            break;
        case chrome::Step::BeginResize:
            // A maximized window keeps its size; elsewhere the window system resizes if it can.
            if (isMaximized() || beginSystemResize(step.edges)) {
                mouse_.endEdgeDrag();
                clickPending_ = false;
            }
            break;
        }
    }
}

void MainWindow::maximizeWindow() {
    if (WindowManagerMaximizes()) {
        showMaximized();
        return;
    }
    qCDebug(lcWindow) << "no window manager maximizes: the window takes the available area itself";
    if (!ownMaximized_) normalBeforeMaximize_ = geometry();
    ownMaximized_ = true;
    if (const QScreen* on = QWidget::screen()) setGeometry(on->availableGeometry());
}

void MainWindow::restoreWindow() {
    const bool own = std::exchange(ownMaximized_, false);
    showNormal();
    if (own) setGeometry(normalBeforeMaximize_);
}

void MainWindow::BeginWindowDrag() {
    clickPending_ = false;
    if (isMaximized()) return;
    TellNativePosition(*this);
    QWindow* handle = windowHandle();
    if (handle && handle->startSystemMove()) return;
    // No system move here: the window follows the pointer until the button is released.
    ownMove_ = QCursor::pos() - frameGeometry().topLeft();
}

bool MainWindow::beginSystemResize(unsigned edges) {
    QWindow* handle = windowHandle();
    if (!handle) return false;
    Qt::Edges qtEdges;
    if (edges & chrome::RightEdge) qtEdges |= Qt::RightEdge;
    if (edges & chrome::BottomEdge) qtEdges |= Qt::BottomEdge;
    return handle->startSystemResize(qtEdges);
}

namespace {
QPoint at(const QMouseEvent* event) { return event->position().toPoint(); }
}  // namespace

void MainWindow::mousePressEvent(QMouseEvent* event) {
    if (videoFullScreen_) return QWidget::mousePressEvent(event);
    clickPending_ = event->button() == Qt::LeftButton;
    apply(mouse_.press(at(event).x(), at(event).y()));
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    if (videoFullScreen_) return QWidget::mouseMoveEvent(event);
    if (ownMove_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - *ownMove_);
        return;
    }
    const chrome::Outcome outcome = mouse_.move(at(event).x(), at(event).y(), event->buttons() != Qt::NoButton);
    switch (outcome.pointer) {
    case chrome::Pointer::Arrow: unsetCursor(); break;
    case chrome::Pointer::SizeWE: setCursor(Qt::SizeHorCursor); break;
    case chrome::Pointer::SizeNS: setCursor(Qt::SizeVerCursor); break;
    case chrome::Pointer::SizeNWSE: setCursor(Qt::SizeFDiagCursor); break;
    }
    apply(outcome);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (videoFullScreen_) return QWidget::mouseReleaseEvent(event);
    ownMove_.reset();
    const QPoint p = at(event);
    apply(mouse_.release(p.x(), p.y()));
    // The click follows the release, matched against the piece under the pointer now.
    if (std::exchange(clickPending_, false) && event->button() == Qt::LeftButton) apply(mouse_.click(p.x(), p.y()));
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (videoFullScreen_) return QWidget::mouseDoubleClickEvent(event);
    const QPoint p = at(event);
    const chrome::Outcome outcome = mouse_.doubleClick(p.x(), p.y());
    // A double-click that does nothing of its own is a press again, and its release a click.
    const bool actsAsPress = std::none_of(outcome.steps.begin(), outcome.steps.end(), [](const chrome::Step& s) {
        return s.kind == chrome::Step::ToggleMaximize || s.kind == chrome::Step::Close;
    });
    clickPending_ = actsAsPress && event->button() == Qt::LeftButton;
    apply(outcome);
}

void MainWindow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    apply(mouse_.leave());
}

void MainWindow::buttonChanged(ChromeButton id) {
    const int i = index(id);
    if (mouse_.setDisabled(i, player_->buttonState(id) == core::ButtonState::Disabled)) refreshButton(i);
}

void MainWindow::captionChanged() {
    const QString text = QString::fromStdString(player_->TitleText());
    qCDebug(lcWindow).noquote() << "caption" << text;
    setWindowTitle(text);
    layout_->setTitle(text);
}

void MainWindow::progressChanged() {
    progress_->setFraction(player_->progress());
    const QString time = QString::fromStdString(player_->timeLabel());
    if (lblTimeElapsed_->text() != time) {
        lblTimeElapsed_->setText(time);
        lblTimeElapsed_->adjustSize();
        lblTimeElapsed_->move((width() - lblTimeElapsed_->width()) / 2, lblTimeElapsed_->y());
    }
}

void MainWindow::previewChanged() {
    const core::PreviewState& preview = player_->preview();
    if (!preview.shown || !progress_->isVisible()) {
        preview_->hide();
        previewWaitSlot_ = -1;
        return;
    }
    if (!preview.pictureCurrent && preview.slotMs != previewWaitSlot_) {
        previewWait_.start();
        previewWaitSlot_ = preview.slotMs;
    }
    const QPoint bar = progress_->screenOrigin();
    preview_->showAt(preview.picture, QString::fromStdString(preview.timeText), bar.x() + preview.x, bar.y(),
                     bar.y() + progress_->height());
    if (preview.pictureCurrent && previewWaitSlot_ == preview.slotMs) {
        qCDebug(lcWindow).noquote() << "preview of" << QString::fromStdString(preview.timeText) << "shown after"
                                    << previewWait_.elapsed() << "ms";
        previewWaitSlot_ = -1;
    }
}

void MainWindow::rateLabelChanged() {
    lblRate_->setText(QString::fromStdString(player_->rateLabel()));
    lblRate_->adjustSize();
    lblRate_->setVisible(player_->rateLabelVisible() && !videoFullScreen_);
}

void MainWindow::statusChanged() {
    showCancelAdding();
    emptyHintMayChange();  // the hint waits while files are on their way
    showStatus();
    status_->repaint();  // shown now: the next probe may take a while
}

void MainWindow::showStatus() {
    if (!player_) return;
    // A narrow window shows the start of the text; the whole of it is the label's tip.
    const QString text = QString::fromStdString(player_->statusText());
    status_->setText(status_->fontMetrics().elidedText(text, Qt::ElideRight, status_->width()));
    status_->setToolTip(status_->text() == text ? QString() : text);
}

void MainWindow::commandChanged(std::string_view key) {
    if (key == "CancelAdding") showCancelAdding();
}

void MainWindow::showCancelAdding() {
    // Beside the count of several files on their way; one file alone needs no Cancel.
    const bool shown = player_ && player_->State("CancelAdding").enabled && !player_->statusText().empty() &&
                       !videoFullScreen_;
    if (shown == cancelAdding_->isVisible()) return;
    cancelAdding_->setVisible(shown);
    layOutClientArea();
}

void MainWindow::volumeChanged() {
    volume_->setKnobLeft(core::KnobLeftFor(player_->volume(), chrome::kSliderWidth));
    qCDebug(lcWindow) << "volume" << player_->volume() << "muted" << player_->muted();
    lblVolume_->setText(QString::number(player_->volume()));
    refreshButton(index(ChromeButton::Sound));  // the muted faces, or the sound-on ones
}

void MainWindow::fullScreenChanged() { setVideoFullScreen(player_->fullScreen()); }

void MainWindow::playlistShownChanged() {
    layout_->dockFor(layoutState());
    qCDebug(lcWindow) << "playlist" << (FancyList1_->isVisibleTo(this) ? "shown" : "hidden");
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (videoFullScreen_) return layOutClientArea();
    layOutChrome();
}

void MainWindow::emptyHintMayChange() { fraVideo_->update(); }

bool MainWindow::showsEmptyHint() const {
    return player_ && player_->entries().empty() && !player_->IsPlaying() && !player_->addingBusy();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // With no entry and nothing playing the video area has no picture to show: the hint
    // takes its place until something is listed or plays.
    if (watched == fraVideo_ && event->type() == QEvent::Paint && showsEmptyHint()) {
        QPainter painter(fraVideo_);
        painter.fillRect(fraVideo_->rect(), Qt::black);
        PaintEmptyHint(painter, fraVideo_->rect());
        return true;
    }
    if (watched == fraVideo_ && event->type() == QEvent::MouseButtonDblClick && player_) {
        player_->Execute("FullScreen");
        return true;
    }
    // A press, a key or a menu's Alt+letter opens a menu under its title.
    if (watched == menuStrip_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress ||
                                  event->type() == QEvent::Shortcut))
        TellNativePosition(*this);
    if (event->type() == QEvent::Enter &&
        (watched == SSSplitMain_ || watched == progress_ || watched == volume_)) {
        unsetCursor();
        apply(mouse_.leave());
    }
    return QWidget::eventFilter(watched, event);
}

bool MainWindow::event(QEvent* event) {
    // A native window made anew starts without the state the old one had.
    if (event->type() == QEvent::WinIdChange && topmost_ && internalWinId()) SetKeptAbove(*this, true);
    // The title label takes no mouse of its own, so its tooltip (the whole title when the
    // label shows it shortened) is shown from here.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (lblCaption_->isVisible() && lblCaption_->geometry().contains(help->pos())) {
            if (lblCaption_->toolTip().isEmpty()) QToolTip::hideText();
            else QToolTip::showText(help->globalPos(), lblCaption_->toolTip(), this, lblCaption_->geometry());
            return true;
        }
        // A drawn button's tooltip is its name.
        const int hit = chrome::HitTestButtons(mouse_.layout().hits, help->pos().x(), help->pos().y());
        if (const ChromeButtonFocus* focus = buttonFocus(static_cast<ChromeButton>(hit))) {
            QToolTip::showText(help->globalPos(), focus->accessibleName(), this, focus->geometry());
            return true;
        }
    }
    return QWidget::event(event);
}

core::ScreenMetrics MainWindow::screen() const {
    const QScreen* s = QWidget::screen() ? QWidget::screen() : QGuiApplication::primaryScreen();
    if (!s) return core::ScreenMetrics{};
    return MetricsOf(s->logicalDotsPerInchX(), s->logicalDotsPerInchY(), s->geometry().width(), s->geometry().height());
}

void MainWindow::setWindowSizeTwips(int width, int height) {
    const PixelSize size = SizeInPixels(width, height, screen());
    resize(size.width, size.height);
    keepPendingPlacement();
}

void MainWindow::setMinimumSizeTwips(int width, int height) {
    const PixelSize size = SizeInPixels(width, height, screen());
    setMinimumSize(size.width, size.height);
    keepPendingPlacement();
}

void MainWindow::setWindowPositionTwips(int left, int top) {
    placement_.place(left, top, screen());
    placeFrame();
}

core::PointTwips MainWindow::windowPositionTwips() const {
    const QPoint frame = framePositionPx();
    return placement_.positionTwips({frame.x(), frame.y()}, screen());
}

namespace {
// Calls back once, when the window is first shown on screen: a window manager frames a window
// before it maps it, so the frame's size is known from then on.
class FirstExposure : public QObject {
public:
    FirstExposure(QWindow* window, std::function<void()> exposed)
        : QObject(window), exposed_(std::move(exposed)) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed() && exposed_) {
            const auto exposed = std::move(exposed_);
            exposed_ = nullptr;
            deleteLater();
            exposed();
        }
        return false;
    }

private:
    std::function<void()> exposed_;
};
}  // namespace

QPoint MainWindow::framePositionPx() const {
    // The native window asks the platform for the frame's current size; the widget may have
    // cached one from before the window manager framed the window. Without a frame the window
    // is where the widget is (the native window may hold its place in a window manager's
    // reparenting frame instead).
    if (const QWindow* handle = windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->framePosition();
    return pos();
}

void MainWindow::placeFrame() {
    (void)winId();  // usually there already: the video frame's native window creates it
    QWindow* handle = windowHandle();
    const QMargins frame = handle->frameMargins();
    if (frame.left() != 0 || frame.top() != 0 || (isVisible() && handle->isExposed())) {
        // Framed (or on screen without a frame): the frame's size is known.
        placement_.setPending(false);
        moveFrameTo(placedPx());
        return;
    }
    // Not framed yet, so the frame's size is unknown: a move() would put the inner area at the
    // point and the window manager the frame a title bar higher. The window manager is asked to put
    // the frame there instead (north-west gravity), and the result is checked once it shows the
    // window. The widget's own position goes there too, or showing the window would ask again for
    // the inner area's position.
    move(placedPx());
    askForFramePosition();
    placement_.setPending(true);
    if (!exposureWatch_) {
        exposureWatch_ = new FirstExposure(handle, [this] {
            exposureWatch_ = nullptr;
            confirmPlacement();
        });
    }
}

void MainWindow::moveFrameTo(QPoint topLeft) {
    // The inner area's geometry, from the frame's current size: the widget may have cached an
    // older one, which move() would use.
    const QMargins frame = windowHandle()->frameMargins();
    setGeometry(QRect(topLeft + QPoint(frame.left(), frame.top()), size()));
}

void MainWindow::keepPendingPlacement() {
    // Resizing the native window asks again for its inner area's position; the pending frame
    // position is asked for anew.
    if (placement_.pending() && windowHandle()) askForFramePosition();
}

void MainWindow::askForFramePosition() {
    // A hidden widget gives its native window its size only when shown, and the frame position
    // is asked for with the native window's size: the size of an earlier resize, which a window
    // manager may apply after the shown size, leaving the window at that size.
    QWindow* handle = windowHandle();
    if (handle->size() != size()) handle->resize(size());
    handle->setFramePosition(placedPx());
}

void MainWindow::confirmPlacement() {
    const QPoint frame = framePositionPx();
    // A window manager that put the inner area at the point gets the frame moved there.
    if (placement_.confirm({frame.x(), frame.y()})) {
        qCDebug(lcWindow) << "frame placed at" << frame << "instead of" << placedPx() << "; moved";
        moveFrameTo(placedPx());
    }
}

QPoint MainWindow::placedPx() const { return {placement_.placedPx().x, placement_.placedPx().y}; }

void MainWindow::setTopmost(bool on) {
    topmost_ = on;
    if (!SetKeptAbove(*this, on)) qCDebug(lcWindow) << "this window system keeps no window above the others";
}

void MainWindow::flashCaption() { QApplication::alert(this, 500); }

std::uintptr_t MainWindow::videoWindow() {
    // libVLC 3 draws only into X11 windows; elsewhere the pane paints the frames it is handed.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return 0;
    // The list that covers the video in position 4 must be a native window too: a plain widget is
    // painted into the window under the video's and cannot be raised above it.
    FancyList1_->setAttribute(Qt::WA_NativeWindow);
    return fraVideo_->nativeWindow();
}

QFrame* MainWindow::videoFrame() const { return fraVideo_; }

engine::FrameSink& MainWindow::frameSink() { return *fraVideo_; }

void MainWindow::setVideoFullScreen(bool on) {
    // The video fills the screen: the chrome and everything on it step aside.
    qCDebug(lcWindow) << "full screen" << on;
    videoFullScreen_ = on;
    for (QWidget* w : std::initializer_list<QWidget*>{lblCaption_, progress_, lblTimeElapsed_, status_, volume_, lblVolume_})
        w->setVisible(!on);
    for (ChromeButtonFocus* focus : buttonFocus_)
        if (focus) focus->setVisible(!on);
    lblRate_->setVisible(!on && player_ && player_->rateLabelVisible());
    showCancelAdding();
    if (menuStrip_) menuStrip_->setVisible(!on);
    if (on) {
        // A maximized window stays maximized under the full screen, so that leaving it asks the
        // window system for one change, not two at once: weston answers a window that is made
        // maximized while it leaves full screen with a maximized state of no size, and ends the
        // connection of a window that keeps any size in it.
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
        setVisible(true);
    } else if (mouse_.maximized()) {
        showMaximized();
    } else {
        showNormal();
    }
    // Also where the window keeps its size (no window manager): the video takes the whole
    // window, or gives the client area back.
    if (on) layOutClientArea();
    else layOutChrome();
    update();
}

void MainWindow::showAbout() {
    AboutDialog about(QString::fromStdString(sys::programFolder()), this);
    about.exec();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && videoFullScreen_ && player_) player_->Execute("leaveFullScreen");
    else QWidget::keyPressEvent(event);
}

namespace {
QStringList localFiles(const QMimeData* data) {
    QStringList files;
    if (!data) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}
}  // namespace

// Files dropped anywhere on the window but the playlist go to the video panel.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    for (const QString& file : localFiles(event->mimeData())) {
        if (core::IsMediaOrPlaylistFile(file.toStdString())) {
            event->acceptProposedAction();
            return;
        }
    }
    event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QStringList files = localFiles(event->mimeData());
    event->acceptProposedAction();
    if (player_) player_->Execute("dropOnVideo", toPaths(files));
}

namespace {
QStringList nameFiltersOf(const std::string& filter) {
    QStringList nameFilters;
    for (const std::string& f : core::NameFilters(filter)) nameFilters << QString::fromStdString(f);
    return nameFilters;
}
}  // namespace

std::vector<std::string> MainWindow::showOpenDialog(const std::string& title, const std::string& filter,
                                                    const std::string& initialFolder) {
    QFileDialog dialog(this, QString::fromStdString(title), QString::fromStdString(initialFolder));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(nameFiltersOf(filter));
    std::vector<std::string> chosen;
    if (dialog.exec() == QDialog::Accepted) {
        for (const QString& file : dialog.selectedFiles()) chosen.push_back(file.toStdString());
    }
    return chosen;
}

std::string MainWindow::showSaveDialog(const std::string& title, const std::string& filter,
                                       const std::string& initialFolder) {
    QFileDialog dialog(this, QString::fromStdString(title), QString::fromStdString(initialFolder));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(nameFiltersOf(filter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!unloaded_ && onUnload) {
        unloaded_ = true;
        onUnload();
    }
    event->accept();
}

}  // namespace korvel::ui
