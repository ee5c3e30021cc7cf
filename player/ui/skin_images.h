#pragma once
// The skin: every picture of the slot table, decoded once at start-up and shared by every
// window, and the scaled copies a window draws, made once per size rather than on every paint.

#include "player/ui/chrome_layout.h"

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <array>
#include <optional>
#include <string>

class QPainter;

namespace korvel::ui {

class SkinImages {
public:
    // A slot's picture for a device pixel ratio: the "@2x" file above 1 where there is one.
    // Null when the slot has no readable picture. Called from the GUI thread only.
    const QImage* image(int slot, qreal devicePixelRatio) const;
    bool has(int slot) const { return image(slot, 1) != nullptr; }

private:
    friend SkinImages LoadSkinImages(const std::string& programFolder);
    std::array<QImage, chrome::slot::Count> normal_;
    // The "@2x" files, read at their first use: most screens never need them, and reading them
    // would double the start-up's decoding. Null once read when there is none.
    std::array<QString, chrome::slot::Count> doublePath_;
    mutable std::array<std::optional<QImage>, chrome::slot::Count> double_;
};

// Reads every picture of the slot table from programFolder (ending in "/"); its "@2x" companion
// is read when a screen first asks for it. A missing or unreadable file leaves its slot empty.
SkinImages LoadSkinImages(const std::string& programFolder);

// One window's scaled copies of the skin, each kept for the size it was last drawn at.
class ScaledSkin {
public:
    explicit ScaledSkin(const SkinImages& skin) : skin_(skin) {}
    // The slot's picture scaled to size at the ratio; null when the slot has none.
    const QPixmap* pixmap(int slot, QSize size, qreal devicePixelRatio);
    const SkinImages& images() const { return skin_; }

private:
    struct Scaled {
        QSize size;
        qreal ratio = 0;
        QPixmap pixmap;
    };
    const SkinImages& skin_;
    std::array<Scaled, chrome::slot::Count> scaled_;
};

// Draws the slot's picture scaled to exactly width × height at (x, y), alpha-blended, and returns
// the rectangle it covers (also when the slot has no picture, which is then not drawn).
chrome::Rect DrawSkinImage(QPainter& painter, ScaledSkin& skin, int slot, int x, int y, int width, int height);

}  // namespace korvel::ui
