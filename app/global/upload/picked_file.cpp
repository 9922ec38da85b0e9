/*
 * Falls back to the path's last segment when the picked name is empty.
 */
#include "global/upload/picked_file.h"

#include <QFileInfo>

QString PickedFile::fileName() const
{
    return name.isEmpty() ? QFileInfo(path).fileName() : name;
}
