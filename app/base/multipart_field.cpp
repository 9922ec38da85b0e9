/*
 * Builds text and file parts of a multipart form and checks their header strings for line breaks.
 */
#include "base/http_utils.h"

MultipartField MultipartField::text(QString name, QString value)
{
    MultipartField field;
    field.name = std::move(name);
    field.value = value.toUtf8();
    return field;
}

// A CR or LF would end a header line early. The value is not checked, as content may hold line
// breaks; an absent file name passes.
bool MultipartField::isSafe() const
{
    auto clean
        = [](const QString &text) { return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')); };
    return clean(name) && clean(fileName.value_or(QString())) && clean(contentType);
}

MultipartField MultipartField::file(QString name, QByteArray bytes, QString fileName, QString contentType)
{
    MultipartField field;
    field.name = std::move(name);
    field.value = std::move(bytes);
    field.fileName = std::move(fileName);
    field.contentType = std::move(contentType);
    return field;
}
