/*
 * One table of name and family pairs drives the resource paths, the registration and the family
 * lookup. The lookup only searches that table and registers nothing, so ensureRegistered must run
 * before text can be drawn from the embedded files.
 */
#include "design/handwriting_fonts.h"

#include "design/resource_bytes.h"
#include "framework/platform/font_file_pages.h"

#include <QFont>
#include <QFontDatabase>

namespace {

struct HandwritingFace {
    const char *name;
    const char *family;
};

const HandwritingFace handwritingFaces[] = { { "MarckScript", "Marck Script" }, { "GreatVibes", "Great Vibes" } };

QString handwritingAsset(const char *name)
{
    // "MarckScript" gives "lib/assets/fonts/MarckScript-Regular.ttf"; the ":/" needed to open it
    // is added in ensureRegistered.
    return QStringLiteral("lib/assets/fonts/") + QString::fromLatin1(name) + QStringLiteral("-Regular.ttf");
}

} // namespace

QStringList HandwritingFonts::assets()
{
    QStringList out;
    for (const HandwritingFace &face : handwritingFaces)
        out << handwritingAsset(face.name);
    return out;
}

QStringList HandwritingFonts::ensureRegistered()
{
    static bool done = false;
    static QStringList failed;
    if (done)
        return failed;
    // Set before loading, so a face that fails is not tried again and later calls return the same
    // list.
    done = true;
    for (const HandwritingFace &face : handwritingFaces) {
        // The font database keeps the array: it points into the module's data, not into a copy.
        const QByteArray data = resourceBytes(QStringLiteral(":/") + handwritingAsset(face.name));
        // A negative id means Qt rejected the data; that face gets no substitution, and the loop
        // goes on to the next.
        if (data.isEmpty() || QFontDatabase::addApplicationFontFromData(data) < 0) {
            failed << QString::fromLatin1(face.name);
            continue;
        }
        QFont::insertSubstitution(QString::fromLatin1(face.name), QString::fromLatin1(face.family));
        // Registering reads the whole file; a page drawing handwriting reads back what it draws.
        fw::FontFilePages::addEmbedded(data.constData(), data.size());
    }
    return failed;
}

QString HandwritingFonts::family(const QString &name)
{
    for (const HandwritingFace &face : handwritingFaces)
        if (name == QLatin1String(face.name))
            return QString::fromLatin1(face.family);
    // The match is exact and case-sensitive, so "Marck Script" comes back unchanged.
    return name;
}
