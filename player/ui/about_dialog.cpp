#include "player/ui/about_dialog.h"

#include "korvel_version.h"
#include "player/ui/skin_style.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

namespace korvel::ui {

namespace {

constexpr int kButtonStates = 3;  // no piece of the dialog is ever disabled

QFont tahoma(double points, bool bold = false, bool underline = false) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font, QRect place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

bool hasState(AboutImage image) { return image == AboutImage::Close || image == AboutImage::ButtonFace; }

bool fits(const QLabel& label, const QFont& font) {
    const QFontMetrics metrics(font);
    if (!label.wordWrap()) return metrics.horizontalAdvance(label.text()) <= label.width();
    const QRect room(0, 0, label.width(), 100000);
    return metrics.boundingRect(room, Qt::TextWordWrap, label.text()).height() <= label.height();
}

// Tahoma is seldom installed and the fonts that stand in for it run wider: the labels share the
// largest size, up to the one asked for, at which each fits its place.
void fitTogether(std::initializer_list<QLabel*> labels) {
    for (double points = labels.begin()[0]->font().pointSizeF(); points > 6; points -= 0.25) {
        const bool all = std::all_of(labels.begin(), labels.end(), [&](QLabel* label) {
            QFont font = label->font();
            font.setPointSizeF(points);
            return fits(*label, font);
        });
        if (!all) continue;
        for (QLabel* label : labels) {
            QFont font = label->font();
            font.setPointSizeF(points);
            label->setFont(font);
        }
        return;
    }
}

}  // namespace

AboutDialog::AboutDialog(const QString& programFolder, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Korvel"));
    setFixedSize(kAboutWidth, kAboutHeight);
    setMouseTracking(true);
    setFont(tahoma(8.25));
    setPalette(skin::SkinPalette());
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    const auto load = [&](AboutImage which, int state) {
        const std::string_view file = AboutImageFile(which);
        QString path = programFolder;
        if (hasState(which)) path += QString::fromLatin1(StateFolder(state).data(), static_cast<qsizetype>(StateFolder(state).size()));
        path += QString::fromLatin1(file.data(), static_cast<qsizetype>(file.size()));
        images_[{which, state}] = QImage(path);
    };
    for (const AboutPiece& piece : AboutPieces(kAboutWidth, kAboutHeight)) {
        if (hasState(piece.image)) {
            for (int state = 0; state < kButtonStates; ++state) load(piece.image, state);
        } else {
            load(piece.image, 0);
        }
    }
    buttons_.setRects(AboutPieces(width(), height()));

    auto* caption = makeLabel(this, "lblCaption", QStringLiteral("About Korvel"), tahoma(9, true), {131, 6, 145, 14});
    QPalette white = caption->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    caption->setPalette(white);
    auto* description = makeLabel(
        this, "lblLBLDescription",
        QStringLiteral("Korvel is an easy-to-use program with amazing interface to play almost all media files with "
                       "an easy-to-use playlist; The player can also play DVD-Video discs and Video-CD discs."),
        tahoma(11.25), {118, 42, 277, 91});
    description->setWordWrap(true);
    auto* basedOn = makeLabel(this, "lblMediaPlayer", QStringLiteral("Korvel is based on "), tahoma(11.25), {118, 134, 199, 18});
    lblVideoLan_ = makeLabel(this, "lblVideoLan", QStringLiteral("VideoLan"), tahoma(11.25, false, true), {316, 134, 62, 21});
    lblVideoLan_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    lblVideoLan_->setCursor(Qt::PointingHandCursor);
    lblVideoLan_->setToolTip(projectPage().toString());
    QPalette link = lblVideoLan_->palette();
    // The skin's link colour, light enough to read on the dark surface.
    link.setColor(QPalette::WindowText, skin::kAccentLight);
    lblVideoLan_->setPalette(link);
    lblVideoLan_->installEventFilter(this);
    fitTogether({description, basedOn, lblVideoLan_});
    // The link continues the sentence: the font that stands in for Tahoma leaves the line
    // shorter than its place, and the link follows where the line ends, not where the place does.
    lblVideoLan_->move(basedOn->x() + QFontMetrics(basedOn->font()).horizontalAdvance(basedOn->text()), lblVideoLan_->y());
    // Small, under the line of the engine, left of the OK face.
    makeLabel(this, "lblVersion", QStringLiteral("Version ") + QString::fromLatin1(kVersion), tahoma(8.25),
              {118, 160, 200, 14});
    const Rect ok = AboutOkLabel(width(), height());
    lblOK_ = makeLabel(this, "lblOK", QStringLiteral("OK"), font(), {ok.left, ok.top, ok.width, ok.height});
    // Centred on the owner. Placed here, so that showing the dialog keeps the place: left to
    // itself, the dialog guesses a frame for the frameless owner and opens up and to the left.
    if (owner) {
        const QRect frame = owner->window()->frameGeometry();
        move(frame.x() + (frame.width() - width()) / 2, frame.y() + (frame.height() - height()) / 2);
    }
}

const QImage& AboutDialog::image(AboutImage which, int state) const {
    static const QImage none;
    const auto found = images_.find({which, hasState(which) ? state : 0});
    return found == images_.end() ? none : found->second;
}

void AboutDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const std::vector<AboutPiece> pieces = AboutPieces(width(), height());
    for (const AboutPiece& piece : pieces) {
        const QImage& picture = image(piece.image, piece.hit ? buttons_.state(*piece.hit) : 0);
        if (picture.isNull()) continue;  // a missing image: that piece is not drawn
        painter.drawImage(QRect(piece.rect.left, piece.rect.top, piece.rect.width, piece.rect.height), picture);
    }
    buttons_.setRects(pieces);
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblVideoLan_ && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && lblVideoLan_->rect().contains(mouse->position().toPoint()) && openUrl)
            openUrl(projectPage());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AboutDialog::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    pressedHit_ = buttons_.hitTest(at.x(), at.y());
    const bool onTitle = buttons_.press(at.x(), at.y());
    update();
    if (onTitle && event->button() == Qt::LeftButton) beginDrag(event);
}

void AboutDialog::beginDrag(QMouseEvent* event) {
    if (windowHandle() && windowHandle()->startSystemMove()) {
        // The window system has the mouse until the button is released; the title looks pressed
        // until the pointer comes back.
        buttons_.leave();
        pressedHit_ = -1;
        update();
        return;
    }
    ownDrag_ = true;
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void AboutDialog::mouseMoveEvent(QMouseEvent* event) {
    if (ownDrag_) {
        move(event->globalPosition().toPoint() - dragOffset_);
        return;
    }
    if (event->buttons() != Qt::NoButton) return;
    const QPoint at = event->position().toPoint();
    buttons_.hover(at.x(), at.y());
    update();
}

void AboutDialog::mouseReleaseEvent(QMouseEvent* event) {
    ownDrag_ = false;
    const QPoint at = event->position().toPoint();
    const bool closes = event->button() == Qt::LeftButton && pressedHit_ >= 0 &&
                        pressedHit_ == buttons_.hitTest(at.x(), at.y()) && buttons_.click(at.x(), at.y());
    pressedHit_ = -1;
    buttons_.hover(at.x(), at.y());
    update();
    if (closes) accept();
}

void AboutDialog::leaveEvent(QEvent* event) {
    buttons_.leave();
    update();
    QDialog::leaveEvent(event);
}

}  // namespace korvel::ui
