#include "player/ui/main_window.h"

#include "player/core/open_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

namespace korvel::ui {

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent),
      lblCaption_(new QLabel(this)),
      fraVideo_(new QFrame(this)),
      lblRate_(new QLabel(this)),
      lblTimeElapsed_(new QLabel(QStringLiteral("00:00:00 / 00:00:00"), this)),
      progressBack_(new QFrame(this)),
      progress_(new QFrame(progressBack_)) {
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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->setSpacing(0);
    layout->addWidget(lblCaption_);
    layout->addWidget(fraVideo_, 1);

    progressBack_->setFixedHeight(8);
    progressBack_->setAutoFillBackground(true);
    QPalette back = progressBack_->palette();
    back.setColor(QPalette::Window, QColor(0x50, 0x56, 0x60));
    progressBack_->setPalette(back);
    progress_->setAutoFillBackground(true);
    QPalette filled = progress_->palette();
    filled.setColor(QPalette::Window, QColor(0x4a, 0x9e, 0xe8));
    progress_->setPalette(filled);
    progress_->setGeometry(0, 0, 0, 8);
    layout->addSpacing(4);
    layout->addWidget(progressBack_);
    auto* status = new QHBoxLayout;
    status->addWidget(lblTimeElapsed_);
    status->addStretch(1);
    status->addWidget(lblRate_);
    lblRate_->hide();
    layout->addLayout(status);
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
}

void MainWindow::setMinimumSizeTwips(int width, int height) {
    const core::ScreenMetrics m = screen();
    setMinimumSize(static_cast<int>(std::lround(width / m.twipsPerPixelX)),
                   static_cast<int>(std::lround(height / m.twipsPerPixelY)));
}

void MainWindow::setWindowPositionTwips(int left, int top) {
    const core::ScreenMetrics m = screen();
    placedPx_ = QPoint(static_cast<int>(std::floor(left / m.twipsPerPixelX)),
                       static_cast<int>(std::floor(top / m.twipsPerPixelY)));
    placedTwips_ = {static_cast<double>(left), static_cast<double>(top)};
    move(placedPx_);
}

core::PointTwips MainWindow::windowPositionTwips() const {
    if (pos() == placedPx_) return placedTwips_;
    const core::ScreenMetrics m = screen();
    return {pos().x() * m.twipsPerPixelX, pos().y() * m.twipsPerPixelY};
}

void MainWindow::setCaption(const std::string& text) {
    setWindowTitle(QString::fromStdString(text));
    lblCaption_->setText(windowTitle());
}

void MainWindow::setTopmost(bool on) {
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible) show();  // changing window flags hides a shown window
}

void MainWindow::flashCaption() { QApplication::alert(this, 500); }

void MainWindow::loadDefaultPictures(const std::string& videoPicture, const std::string& audioPicture) {
    defaultVideoPicture_.load(QString::fromStdString(videoPicture));
    defaultAudioPicture_.load(QString::fromStdString(audioPicture));
}

std::uintptr_t MainWindow::videoWindow() {
    // A native window of its own, so the engine can draw into it.
    fraVideo_->setAttribute(Qt::WA_NativeWindow);
    return static_cast<std::uintptr_t>(fraVideo_->winId());
}

void MainWindow::setVideoFullScreen(bool on) {
    if (on) showFullScreen();
    else showNormal();
}

void MainWindow::setRateLabel(const std::string& text, bool visible) {
    lblRate_->setText(QString::fromStdString(text));
    lblRate_->setVisible(visible);
}

void MainWindow::setTimeLabel(const std::string& text) { lblTimeElapsed_->setText(QString::fromStdString(text)); }

int MainWindow::progressBarWidth() const { return progressBack_->width(); }

void MainWindow::setProgressWidth(int pixels) { progress_->setGeometry(0, 0, pixels, progressBack_->height()); }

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
