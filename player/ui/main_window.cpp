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
#include <QMessageBox>
#include <QScreen>
#include <QWindow>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

Q_LOGGING_CATEGORY(lcWindow, "korvel.window", QtInfoMsg)

namespace korvel::ui {

using core::ChromeButton;
using playlist_control::FancyList;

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
    addButton(ChromeButton::Open, QStringLiteral("Open"), tr("Open files"));
    addButton(ChromeButton::Previous, QStringLiteral("|◀"), tr("Previous"));
    addButton(ChromeButton::Rewind, QStringLiteral("◀◀"), tr("Rewind (hold)"));
    addButton(ChromeButton::Stop, QStringLiteral("■"), tr("Stop"));
    addButton(ChromeButton::Play, QStringLiteral("▶"), tr("Play"));
    addButton(ChromeButton::Pause, QStringLiteral("❚❚"), tr("Pause"));
    addButton(ChromeButton::FastForward, QStringLiteral("▶▶"), tr("Fast forward (hold)"));
    addButton(ChromeButton::Next, QStringLiteral("▶|"), tr("Next"));
    addButton(ChromeButton::FullScreen, QStringLiteral("⛶"), tr("Full screen"));
    addButton(ChromeButton::Playlist, QStringLiteral("☰"), tr("Show or hide the playlist"));
    addButton(ChromeButton::Sound, QStringLiteral("♪"), tr("Mute"));
    buttons_.at(ChromeButton::Sound)->setCheckable(true);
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

MainWindow::~MainWindow() { detach(); }

void MainWindow::detach() {
    if (player_) player_->events().unsubscribe(*this);
    player_ = nullptr;
}

QToolButton* MainWindow::addButton(ChromeButton id, const QString& text, const QString& tip) {
    auto* button = new QToolButton(transportBar_);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setMinimumSize(26, 26);
    transportBar_->layout()->addWidget(button);
    buttons_[id] = button;
    return button;
}

namespace {
std::vector<std::string> toPaths(const QStringList& files) {
    std::vector<std::string> paths;
    for (const QString& file : files) paths.push_back(file.toStdString());
    return paths;
}
}  // namespace

void MainWindow::attach(core::Player& player) {
    player_ = &player;
    fraVideo_->installEventFilter(this);
    for (const auto& [id, button] : buttons_) {
        // A held button acts on press and release, the others on click.
        connect(button, &QToolButton::pressed, this, [&player, id = id] { player.PressButton(id); });
        connect(button, &QToolButton::released, this, [&player, id = id] { player.ReleaseButton(id); });
        connect(button, &QToolButton::clicked, this, [&player, id = id] { player.ClickButton(id); });
    }
    connect(progress_, &ProgressBar::leftButtonAt, this,
            [this, &player](int x) { player.ProgressLeftButton(x, progress_->width()); });
    connect(progress_, &ProgressBar::otherButtonAt, this,
            [this, &player](int x) { player.ProgressOtherButton(x, progress_->width()); });
    connect(volume_, &VolumeSlider::pressedAt, this,
            [this, &player](int x) { player.VolumeSliderAt(x, volume_->width()); });
    connect(FancyList1_, &FancyList::Click, this, [&player] { player.PlaylistClick(); });
    connect(FancyList1_, &FancyList::DblClick, this, [&player] { player.PlaylistDblClick(); });
    connect(FancyList1_, &FancyList::OLEDragDrop, this,
            [&player](const QStringList& files) { player.PlaylistDrop(toPaths(files)); });

    player.events().subscribe(*this);
    // Show the state as it is now; events keep it in step from here on.
    for (const auto& [id, button] : buttons_) buttonChanged(id);
    captionChanged();
    progressChanged();
    rateLabelChanged();
    statusChanged();
    volumeChanged();
    playlistShownChanged();
}

void MainWindow::buttonChanged(ChromeButton id) {
    if (auto it = buttons_.find(id); it != buttons_.end())
        it->second->setEnabled(player_->buttonState(id) != core::ButtonState::Disabled);
}

void MainWindow::captionChanged() {
    const QString text = QString::fromStdString(player_->TitleText());
    qCDebug(lcWindow).noquote() << "caption" << text;
    setWindowTitle(text);
    lblCaption_->setText(text);
    lblCaption_->setToolTip(text);
}

void MainWindow::progressChanged() {
    progress_->setFilledWidth(static_cast<int>(player_->position().progress() * progress_->width()));
    lblTimeElapsed_->setText(QString::fromStdString(player_->position().timeLabel()));
}

void MainWindow::rateLabelChanged() {
    lblRate_->setText(QString::fromStdString(player_->position().rateLabel()));
    lblRate_->setVisible(player_->position().rateLabelVisible());
}

void MainWindow::statusChanged() {
    status_->setText(QString::fromStdString(player_->statusText()));
    status_->repaint();  // shown now: the next probe may take a while
}

void MainWindow::volumeChanged() {
    const core::Transport& transport = player_->transport();
    volume_->setKnobLeft(core::KnobLeftFor(transport.volume(), volume_->width()));
    qCDebug(lcWindow) << "volume" << transport.volume() << "muted" << transport.IsMuted();
    QToolButton* sound = buttons_.at(ChromeButton::Sound);
    sound->setChecked(transport.IsMuted());
    sound->setToolTip(transport.IsMuted() ? tr("Unmute") : tr("Mute"));
}

void MainWindow::fullScreenChanged() { setVideoFullScreen(player_->transport().fullScreen()); }

void MainWindow::playlistShownChanged() { FancyList1_->setVisible(player_->playlistShown() && !videoFullScreen_); }

void MainWindow::setMenuStrip(QWidget* bar) {
    menuStrip_ = bar;
    // The strip sits between the caption and the client area.
    lblCaption_->setFixedHeight(27);
    static_cast<QVBoxLayout*>(layout())->insertSpacing(1, 30);
    placeMenuStrip();
}

void MainWindow::placeMenuStrip() {
    if (!menuStrip_) return;
    menuStrip_->setGeometry(15, 31, std::max(0, width() - 30), 26);
    menuStrip_->raise();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeMenuStrip();
    if (player_) progressChanged();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fraVideo_ && event->type() == QEvent::MouseButtonDblClick && player_) {
        player_->Execute("FullScreen");
        return true;
    }
    return QWidget::eventFilter(watched, event);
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
    qCDebug(lcWindow) << "full screen" << on;
    videoFullScreen_ = on;
    for (QWidget* w : std::initializer_list<QWidget*>{lblCaption_, progress_, lblTimeElapsed_, transportBar_, menuStrip_})
        if (w) w->setVisible(!on);
    if (on) {
        FancyList1_->hide();
        layout()->setContentsMargins(0, 0, 0, 0);
        showFullScreen();
    } else {
        layout()->setContentsMargins(4, 0, 4, 4);
        FancyList1_->setVisible(player_ && player_->playlistShown());
        showNormal();
    }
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
    if (player_) player_->VideoPanelDrop(toPaths(files));
}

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

void MainWindow::showAbout() {
    QMessageBox::about(this, tr("About Korvel"), tr("Korvel, an audio and video player."));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!unloaded_ && onUnload) {
        unloaded_ = true;
        onUnload();
    }
    event->accept();
}

}  // namespace korvel::ui
