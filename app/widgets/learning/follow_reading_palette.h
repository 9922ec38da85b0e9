#pragma once

#include "design/design_tokens.h"
#include "global/services/follow_reading_result.h"

#include <QColor>

/// Colours of the follow-reading card and its score panel, by theme.
namespace FollowReadingPalette {
/// The band colour of a grade: badge, tint and bars take it.
inline QColor band(FollowReadingGrade grade)
{
    switch (grade) {
    case FollowReadingGrade::excellent:
        return QColor(0x4C, 0xAF, 0x50);
    case FollowReadingGrade::good:
        return QColor(0x8B, 0xC3, 0x4A);
    case FollowReadingGrade::medium:
        return QColor(0xFF, 0xC1, 0x07);
    case FollowReadingGrade::pass:
        return QColor(0xFF, 0x98, 0x00);
    case FollowReadingGrade::needsWork:
        return QColor(0xF4, 0x43, 0x36);
    case FollowReadingGrade::unrated:
        break;
    }
    return QColor(0x9E, 0x9E, 0x9E);
}
/// The band colour as text on the card: amber and light green are darkened on a light card.
inline QColor bandText(FollowReadingGrade grade, bool dark)
{
    const QColor colour = band(grade);
    return dark ? colour.lighter(115) : colour.darker(125);
}
/// The recording dot and the stop button.
inline QColor recording()
{
    return QColor(0xF4, 0x43, 0x36);
}
inline QColor failure()
{
    return DesignTokens::error();
}
inline QColor failureText(bool dark)
{
    return dark ? QColor(0xFC, 0xA5, 0xA5) : QColor(0xB9, 0x1C, 0x1C);
}
/// The empty part of a score bar.
inline QColor barTrack(bool dark)
{
    return dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 15);
}
/// The readers' dialog: the recording panel and the start and stop buttons.
inline QColor dialogRecording()
{
    return QColor(0xEF, 0x53, 0x50);
}
/// The dialog's finished-recording panel and the "播放录音" button.
inline QColor dialogDone()
{
    return QColor(0x10, 0xB9, 0x81);
}
/// The dialog's failure panel.
inline QColor dialogFailure()
{
    return QColor(0xF4, 0x43, 0x36);
}
/// The readers' dialog: the tint over its blurred backdrop.
inline QColor backdropScrim()
{
    return QColor(0, 0, 0, 90);
}
} // namespace FollowReadingPalette
