#pragma once

#include <QString>

/// The part of a chapter's HTML a reader sees: the document head (title, style sheets, metadata)
/// and the content of elements that never show as text (style, script, template …) removed, the
/// rest as it was.
QString epubVisibleMarkup(const QString &html);
