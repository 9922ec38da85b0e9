/*
 * Draws sixteen random bytes, stamps fixed version and variant bits over two of them, and writes
 * the result as hyphenated hex.
 */
#include "utils/uuid_util.h"

#include <QRandomGenerator>

#include <array>

QString UuidUtil::generateUuid()
{
    std::array<quint8, 16> bytes{};
    QRandomGenerator *random = QRandomGenerator::global();
    for (quint8 &b : bytes)
        b = quint8(random->bounded(256));
    // The low nibble stays random, so 0xAB becomes 0x4B; in byte 8 the low six bits stay, so 0xFF
    // becomes 0xBF.
    bytes[6] = quint8((bytes[6] & 0x0F) | 0x40);
    bytes[8] = quint8((bytes[8] & 0x3F) | 0x80);

    static const char digits[] = "0123456789abcdef";
    QString out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += QLatin1Char('-');
        out += QLatin1Char(digits[bytes[i] >> 4]);
        out += QLatin1Char(digits[bytes[i] & 0x0F]);
    }
    return out;
}
