#pragma once

#include "base/bean/learning_day_record_dto.h"
#include "design/icon_name.h"

#include <QColor>
#include <QWidget>

class GlyphButton;

/// The figures of one day of the seven-day chart: its date, words, minutes and whether the user
/// learned that day. A click on the scrim or on the close button closes it.
class DayDetailDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int dialogWidth = 320;

    explicit DayDetailDialog(LearningDayRecordDto day, QWidget *parent = nullptr);

    const LearningDayRecordDto &day() const { return m_day; }
    GlyphButton *closeButton() const { return m_close; }

    /// Opens the dialog for `day` in the main window's modal layer; false without a window.
    static bool open(const LearningDayRecordDto &day);

private:
    /// One figure: the icon on a tile tinted with `colour`, the label over the value.
    QWidget *detailRow(
        IconName icon, const QString &label, const QString &value, const QColor &colour, const QString &name) const;

    LearningDayRecordDto m_day;
    bool m_dark = false;
    GlyphButton *m_close = nullptr;
};
