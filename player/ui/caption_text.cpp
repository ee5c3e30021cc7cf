/*
 * Measures a caption with the label's own font and leaves the fitting to the std::string_view
 * overload of ModTxtEllipse, converting to UTF-8 on the way in and back on the way out.
 */
#include "player/ui/caption_text.h"

#include "player/ui/text_ellipsis.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVariant>

namespace korvel::ui {

QString ModTxtEllipse(QLabel& label, const QString& text, std::uint32_t flags) {
    label.setProperty("tag", text);
    const QFontMetrics metrics(label.font());
    const QByteArray utf8 = text.toUtf8();
    const Ellipsized fitted =
        ModTxtEllipse(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), label.width(), flags,
                      [&](std::string_view part) {
                          // The view need not end in a zero byte, so its length goes along.
                          return metrics.horizontalAdvance(
                              QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size())));
                      });
    if (fitted.shortened) label.setToolTip(text);
    return QString::fromStdString(fitted.text);
}

}  // namespace korvel::ui
