#include "player/ui/main_window.h"

#include "player/core/media_files.h"
#include "player/core/open_dialog.h"
#include "player/core/player.h"
#include "player/playlist_control/fancy_list.h"
#include "player/ui/progress_bar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QUrl>
#include <QLabel>
#include <QLoggingCategory>
#include <QScreen>
#include <QWindow>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

Q_LOGGING_CATEGORY(lcWindow, "korvel.window", QtInfoMsg)

namespace korvel::ui {

namespace {
enum HitIndex { kPlay = 8, kPause, kStop, kPrevious, kRewind, kNext, kFastForward, kInfo, kFullScreen, kPlaylist,
                kDvd, kOpen, kSound };
}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent),
      lblCaption_(new QLabel(this)),
      splitter_(new QSplitter(this)),
      FancyList1_(new FancyList(splitter_)),
      fraVideo_(new QFrame(splitter_)),
      progress_(new ProgressBar(this)),
      lblTimeElapsed_(new QLabel(QStringLiteral("00:00:00 / 00:00:00"), this)),
      lblRate_(new QLabel(this)),
      status_(new QLabel(this)),
      volume_(new VolumeSlider(this)),
      transportBar_(new QWidget(this)) {
    setObjectName(QStringLiteral("frmMain"));
    setAutoFillBackground(true);
    QPalette frame = palette();
    frame.setColor(QPalette::Window, QColor(0x2b, 0x30, 0x38));
    frame.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    setPalette(frame);
    lblCaption_->setObjectName(QStringLiteral("lblCaption"));
    lblCaption_->setContentsMargins(8, 4, 8, 4);
    fraVideo_->setObjectName(QStringLiteral("fraVideo"));
    fraVideo_->setAutoFillBackground(true);
    QPalette black = fraVideo_->palette();
    black.setColor(QPalette::Window, Qt::black);
    fraVideo_->setPalette(black);
    fraVideo_->setMinimumSize(160, 120);
    FancyList1_->setObjectName(QStringLiteral("FancyList1"));
    splitter_->addWidget(FancyList1_);
    splitter_->addWidget(fraVideo_);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({150, 230});
    setAcceptDrops(true);

    auto* buttons = new QHBoxLayout(transportBar_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    addButton(kOpen, QStringLiteral("Open"), tr("Open files"));
    addButton(kPrevious, QStringLiteral("|◀"), tr("Previous"));
    addButton(kRewind, QStringLiteral("◀◀"), tr("Rewind (hold)"));
    addButton(kStop, QStringLiteral("■"), tr("Stop"));
    addButton(kPlay, QStringLiteral("▶"), tr("Play"));
    addButton(kPause, QStringLiteral("❚❚"), tr("Pause"));
    addButton(kFastForward, QStringLiteral("▶▶"), tr("Fast forward (hold)"));
    addButton(kNext, QStringLiteral("▶|"), tr("Next"));
    addButton(kFullScreen, QStringLiteral("⛶"), tr("Full screen"));
    addButton(kPlaylist, QStringLiteral("☰"), tr("Show or hide the playlist"));
    addButton(kSound, QStringLiteral("♪"), tr("Mute"));
    buttons->addStretch(1);
    buttons->addWidget(volume_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(lblCaption_);
    layout->addWidget(splitter_, 1);
    layout->addWidget(progress_);
    auto* status = new QHBoxLayout;
    status->addWidget(lblTimeElapsed_);
    status->addStretch(1);
    status->addWidget(status_);
    status->addWidget(lblRate_);
    lblRate_->hide();
    layout->addLayout(status);
    layout->addWidget(transportBar_);
}

QToolButton* MainWindow::addButton(int hitIndex, const QString& text, const QString& tip) {
    auto* button = new QToolButton(transportBar_);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setMinimumSize(26, 26);
    transportBar_->layout()->addWidget(button);
    buttons_[hitIndex] = button;
    return button;
}

void MainWindow::attach(core::Player& player) {
    player_ = &player;
    fraVideo_->installEventFilter(this);
    auto clicked = [this](int index, auto action) {
        connect(buttons_.at(index), &QToolButton::clicked, this, action);
    };
    clicked(kOpen, [&player] { player.OpenFiles(false); });
    clicked(kPlay, [&player] { player.CMDPlayClick(); });
    clicked(kPause, [&player] { player.transport().CMDPauseClick(); });
    clicked(kStop, [&player] { player.cmdStopClick(); });
    clicked(kPrevious, [&player] { player.playlist().cmdPreviousClick(); });
    clicked(kNext, [&player] { player.playlist().cmdNextClick(); });
    clicked(kFullScreen, [&player] { player.transport().cmdFulScreenClick(); });
    clicked(kSound, [&player] { player.transport().cmdMuteClick(); });
    clicked(kPlaylist, [this] { showPlaylist(!FancyList1_->isVisible()); });
    connect(buttons_.at(kFastForward), &QToolButton::pressed, this, [&player] { player.position().cmdffMouseDown(); });
    connect(buttons_.at(kFastForward), &QToolButton::released, this, [&player] { player.position().cmdffMouseUp(); });
    connect(buttons_.at(kRewind), &QToolButton::pressed, this, [&player] { player.position().RewindMouseDown(); });
    connect(buttons_.at(kRewind), &QToolButton::released, this, [&player] { player.position().RewindMouseUp(); });
    connect(progress_, &ProgressBar::leftButtonAt, this, [&player](int x) { player.position().ProgressLeftButton(x); });
    connect(progress_, &ProgressBar::otherButtonAt, this,
            [&player](int x) { player.position().ProgressOtherButton(x); });
    connect(volume_, &VolumeSlider::pressedAt, this, [&player](int x) { player.transport().VolumeSliderAt(x); });
    connect(this, &MainWindow::videoFilesDropped, this, [&player](const QStringList& files) {
        std::vector<std::string> paths;
        for (const QString& file : files) paths.push_back(file.toStdString());
        player.VideoPanelDrop(paths);
    });
    connect(FancyList1_, &FancyList::Click, this, [&player] { player.playlist().Click(); });
    connect(FancyList1_, &FancyList::DblClick, this, [&player] { player.playlist().DblClick(); });
    connect(FancyList1_, &FancyList::OLEDragDrop, this, [&player](const QStringList& files) {
        std::vector<std::string> paths;
        for (const QString& file : files) paths.push_back(file.toStdString());
        player.playlist().OLEDragDrop(paths);
    });
}

void MainWindow::showPlaylist(bool visible) { FancyList1_->setVisible(visible); }

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fraVideo_ && event->type() == QEvent::MouseButtonDblClick && player_) {
        player_->transport().ToggleFullScreen();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::setButtonState(int hitIndex, int state) {
    if (auto it = buttons_.find(hitIndex); it != buttons_.end()) it->second->setEnabled(state != 3);
}

core::ScreenMetrics MainWindow::screen() const {
    const QScreen* s = QWidget::screen() ? QWidget::screen() : QGuiApplication::primaryScreen();
    core::ScreenMetrics m;
    if (!s) return m;
    const double dpiX = s->logicalDotsPerInchX() > 0 ? s->logicalDotsPerInchX() : 96.0;
    const double dpiY = s->logicalDotsPerInchY() > 0 ? s->logicalDotsPerInchY() : 96.0;
    m.twipsPerPixelX = 1440.0 / dpiX;
    m.twipsPerPixelY = 1440.0 / dpiY;
    m.widthPx = s->geometry().width();
    m.heightPx = s->geometry().height();
    return m;
}

void MainWindow::setWindowSizeTwips(int width, int height) {
    const core::ScreenMetrics m = screen();
    resize(static_cast<int>(std::lround(width / m.twipsPerPixelX)),
           static_cast<int>(std::lround(height / m.twipsPerPixelY)));
    keepPendingPlacement();
}

void MainWindow::setMinimumSizeTwips(int width, int height) {
    const core::ScreenMetrics m = screen();
    setMinimumSize(static_cast<int>(std::lround(width / m.twipsPerPixelX)),
                   static_cast<int>(std::lround(height / m.twipsPerPixelY)));
    keepPendingPlacement();
}

void MainWindow::setWindowPositionTwips(int left, int top) {
    const core::ScreenMetrics m = screen();
    placedPx_ = QPoint(static_cast<int>(std::floor(left / m.twipsPerPixelX)),
                       static_cast<int>(std::floor(top / m.twipsPerPixelY)));
    placedTwips_ = {static_cast<double>(left), static_cast<double>(top)};
    placeFrame();
}

core::PointTwips MainWindow::windowPositionTwips() const {
    // Until the window manager has framed the window, where it was asked to go is the answer.
    if (placementPending_ || framePositionPx() == placedPx_) return placedTwips_;
    const core::ScreenMetrics m = screen();
    const QPoint frame = framePositionPx();
    return {frame.x() * m.twipsPerPixelX, frame.y() * m.twipsPerPixelY};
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
    // cached one from before the window manager framed the window.
    if (const QWindow* handle = windowHandle()) return handle->framePosition();
    return pos();
}

void MainWindow::placeFrame() {
    (void)winId();  // usually there already: the video frame's native window creates it
    QWindow* handle = windowHandle();
    const QMargins frame = handle->frameMargins();
    if (frame.left() != 0 || frame.top() != 0 || (isVisible() && handle->isExposed())) {
        // Framed (or on screen without a frame): the frame's size is known.
        placementPending_ = false;
        moveFrameTo(placedPx_);
        return;
    }
    // Not framed yet, so the frame's size is unknown: a move() would put the inner area at the
    // point and the window manager the frame a title bar higher. The window manager is asked to put
    // the frame there instead (north-west gravity), and the result is checked once it shows the
    // window. The widget's own position goes there too, or showing the window would ask again for
    // the inner area's position.
    move(placedPx_);
    handle->setFramePosition(placedPx_);
    placementPending_ = true;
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
    if (placementPending_ && windowHandle()) windowHandle()->setFramePosition(placedPx_);
}

void MainWindow::confirmPlacement() {
    if (!placementPending_) return;
    placementPending_ = false;
    // A window manager that put the inner area at the point gets the frame moved there.
    if (framePositionPx() != placedPx_) {
        qCDebug(lcWindow) << "frame placed at" << framePositionPx() << "instead of" << placedPx_ << "; moved";
        moveFrameTo(placedPx_);
    }
}

void MainWindow::setCaption(const std::string& text) {
    qCDebug(lcWindow).noquote() << "caption" << QString::fromStdString(text);
    setWindowTitle(QString::fromStdString(text));
    lblCaption_->setText(windowTitle());
    lblCaption_->setToolTip(windowTitle());
}

void MainWindow::setTopmost(bool on) {
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible) show();  // changing window flags hides a shown window
}

void MainWindow::flashCaption() { QApplication::alert(this, 500); }

std::uintptr_t MainWindow::videoWindow() {
    // A native window of its own, so the engine can draw into it.
    fraVideo_->setAttribute(Qt::WA_NativeWindow);
    return static_cast<std::uintptr_t>(fraVideo_->winId());
}

void MainWindow::setVideoFullScreen(bool on) {
    // The video fills the screen: everything around it steps aside.
    videoFullScreen_ = on;
    for (QWidget* w : std::initializer_list<QWidget*>{lblCaption_, progress_, lblTimeElapsed_, transportBar_})
        w->setVisible(!on);
    if (on) {
        FancyList1_->hide();
        layout()->setContentsMargins(0, 0, 0, 0);
        showFullScreen();
    } else {
        layout()->setContentsMargins(4, 0, 4, 4);
        showNormal();
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && videoFullScreen_) setVideoFullScreen(false);
    else QWidget::keyPressEvent(event);
}

void MainWindow::setRateLabel(const std::string& text, bool visible) {
    lblRate_->setText(QString::fromStdString(text));
    lblRate_->setVisible(visible);
}

void MainWindow::setTimeLabel(const std::string& text) { lblTimeElapsed_->setText(QString::fromStdString(text)); }

void MainWindow::setStatusText(const std::string& text) {
    status_->setText(QString::fromStdString(text));
    status_->repaint();  // shown now: the next probe may take a while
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
        if (core::IsSupportedMediaFile(file.toStdString())) {
            event->acceptProposedAction();
            return;
        }
    }
    event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QStringList files = localFiles(event->mimeData());
    event->acceptProposedAction();
    Q_EMIT videoFilesDropped(files);
}

int MainWindow::progressBarWidth() const { return progress_->width(); }

void MainWindow::setProgressWidth(int pixels) { progress_->setFilledWidth(pixels); }

int MainWindow::volumeSliderInnerWidth() const { return volume_->width(); }

void MainWindow::setVolumeKnobLeft(int pixels) { volume_->setKnobLeft(pixels); }

std::vector<std::string> MainWindow::showOpenDialog(const std::string& title, const std::string& filter,
                                                    const std::string& initialFolder) {
    QStringList nameFilters;
    for (const std::string& f : core::NameFilters(filter)) nameFilters << QString::fromStdString(f);
    QFileDialog dialog(this, QString::fromStdString(title), QString::fromStdString(initialFolder));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(nameFilters);
    std::vector<std::string> chosen;
    if (dialog.exec() == QDialog::Accepted) {
        for (const QString& file : dialog.selectedFiles()) chosen.push_back(file.toStdString());
    }
    return chosen;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!unloaded_ && onUnload) {
        unloaded_ = true;
        onUnload();
    }
    event->accept();
}

}  // namespace korvel::ui
