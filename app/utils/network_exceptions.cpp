/*
 * Joins kind and detail as "kind: detail" in UTF-8, which text() decodes.
 */
#include "utils/network_exceptions.h"

NetworkException::NetworkException(const QString &kind, const QString &detail)
    : std::runtime_error((kind + QStringLiteral(": ") + detail).toStdString())
{
}
