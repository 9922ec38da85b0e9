#pragma once

#include <QString>
#include <QStringList>

/// The two bundled handwriting faces. Every page that draws handwriting registers them on first
/// use (the splash only checks that the files are there), so the home holds none of their data
/// and a page opened any way (tests, deep links) finds them. Registration maps the
/// names the settings store ("MarckScript", "GreatVibes") to the files' families ("Marck Script",
/// "Great Vibes"), so a font set by either name draws in the face.
class HandwritingFonts {
public:
    /// The resource paths, under ":/".
    static QStringList assets();
    /// Registers both faces once per process, from the embedded files in place (no copy); later
    /// calls do nothing. Returns the names that could not be loaded (empty when both are in).
    static QStringList ensureRegistered();
    /// The family to draw `name` in: its file family when known, else `name` itself.
    static QString family(const QString &name);
};
