#pragma once

#include <QByteArray>
#include <QString>

/// The bytes of the embedded file `path` (":/..."). A file rcc stored uncompressed comes without a
/// copy: the array points into the module's read-only data, which stays mapped for the whole
/// process (the module is never unloaded), and only the pages that are read become resident. A
/// compressed file is inflated into the heap; a missing one gives an empty array.
QByteArray resourceBytes(const QString &path);
