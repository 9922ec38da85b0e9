#pragma once

#include "framework/platform/formats_module.h"

namespace formats {

/// FormatsModule::openZip over a file or over bytes in memory; null with QuaZip's code.
std::unique_ptr<fw::ZipReader> openZipFile(const QString &path, int *code);
std::unique_ptr<fw::ZipReader> openZipBytes(const QByteArray &bytes, int *code);

/// FormatsModule::writeZip.
bool writeZip(const QList<QPair<QString, QByteArray>> &entries, QByteArray *out, QString *error);

} // namespace formats
