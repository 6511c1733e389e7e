#pragma once

#include <QString>
#include <QTextDocument>

namespace vx::controls {

// Qt reads a tooltip that looks like markup as markup; one holding the user's text (a cell, a
// kind) is shown literally.
inline QString literalTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace vx::controls
