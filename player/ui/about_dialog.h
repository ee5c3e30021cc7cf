#pragma once
// The about box: a small frameless dialog drawn from the skin (title bar, borders, bottom band,
// logo, close button and an OK face), dragged by its title bar, closed by the close button or
// the OK face, with a link to the playback engine's project page.

#include "player/ui/about_layout.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QUrl>
#include <array>
#include <functional>
#include <map>
#include <utility>

class QLabel;

namespace korvel::ui {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    // The skin's images are read from programFolder (ending in "/"); a missing one leaves its
    // piece undrawn.
    AboutDialog(const QString& programFolder, QWidget* owner);

    static QUrl projectPage() { return QUrl(QStringLiteral("https://www.videolan.org/")); }
    const AboutButtons& buttons() const { return buttons_; }
    // Opens the project page with the desktop's browser; replaced by tests.
    std::function<void(const QUrl&)> openUrl;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    const QImage& image(AboutImage which, int state) const;
    // The window system moves the dialog with the mouse; where it cannot, the dialog follows
    // the mouse itself.
    void beginDrag(QMouseEvent* event);

    std::map<std::pair<AboutImage, int>, QImage> images_;
    AboutButtons buttons_;
    int pressedHit_ = -1;
    bool ownDrag_ = false;
    QPoint dragOffset_;
    QLabel* lblVideoLan_;
    QLabel* lblOK_;
};

}  // namespace korvel::ui
