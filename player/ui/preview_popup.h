#pragma once
// The progress bar's preview: a small framed box with the picture of a moment over its time,
// drawn from the window's skin. A top-level tip window of its own, so it stands above the
// video's native window too, and it takes neither focus nor the mouse.

#include "player/ui/preview_layout.h"
#include "player/ui/skin_images.h"

#include <QImage>
#include <QString>
#include <QWidget>

namespace korvel::ui {

class PreviewPopup : public QWidget {
public:
    PreviewPopup(const SkinImages& skin, QWidget* owner);
    // Shows picture (null: none yet) and time centred over pointerX (global), above the bar
    // from barTop to barBottom (global).
    void showAt(const QImage& picture, const QString& time, int pointerX, int barTop, int barBottom);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScaledSkin skin_;
    QImage picture_;
    QString time_;
    preview::Layout layout_;
};

}  // namespace korvel::ui
