/*
 * Takes the text after the last dot of a path and looks it up in a fixed table, without opening
 * the file.
 */
#include "utils/mime_type_utils.h"

#include <QHash>

QString MimeTypeUtils::getMimeTypeByPath(const QString &path, const QString &fallback)
{
    // Built on the first call. Keys are lower case and have no dot, because the path is lowered
    // and cut after the dot before the lookup.
    static const QHash<QString, QString> table{
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},  {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},   {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")}, {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("wav"), QStringLiteral("audio/wav")},   {QStringLiteral("m4a"), QStringLiteral("audio/mp4")},
        {QStringLiteral("aac"), QStringLiteral("audio/aac")},   {QStringLiteral("ogg"), QStringLiteral("audio/ogg")},
        {QStringLiteral("mp4"), QStringLiteral("video/mp4")},   {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("json"), QStringLiteral("application/json")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
    };
    const QString lower = path.toLower();
    const qsizetype point = lower.lastIndexOf(QLatin1Char('.'));
    // A final dot leaves no extension either. For "A/Photo.JPG" the last dot is at 7, so mid(8)
    // gives "jpg" and the result is image/jpeg.
    if (point < 0 || point == lower.size() - 1)
        return fallback;
    return table.value(lower.mid(point + 1), fallback);
}
