#pragma once
// Shortening a label's text to fit it, measured with the label's own font.

#include <QString>
#include <cstdint>

class QLabel;

namespace korvel::ui {

// The text as it fits in 96 % of the label's width, shortened in the style the flags name
// (kPathEllipsis, kEndEllipsis). The label keeps the full text in its "tag" property and, when
// the text had to be shortened, shows it as its tooltip. The caller sets the result as the
// label's text.
QString ModTxtEllipse(QLabel& label, const QString& text, std::uint32_t flags);

}  // namespace korvel::ui
