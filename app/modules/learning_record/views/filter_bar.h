#pragma once

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class LearningRecordController;
class QHBoxLayout;
class QLabel;

/// The quick filters above the learned-word list: "全部", "已掌握" and "需复习", with the count.
class FilterBar : public QWidget {
    Q_OBJECT
public:
    explicit FilterBar(LearningRecordController *controller, QWidget *parent = nullptr);

    QString countText() const;
    /// The chip showing `title`; null when none.
    QWidget *chip(const QString &title) const;
    /// The titles of the selected chips.
    QStringList selectedChips() const;

private:
    void _rebuild();

    QPointer<LearningRecordController> m_controller;
    QLabel *m_count = nullptr;
    QHBoxLayout *m_chips = nullptr;
    /// How selected each chip (by title) last showed, and the chip showing it now.
    QHash<QString, qreal> m_chipShown;
    QHash<QString, QPointer<QWidget>> m_shownChips;
};
