#pragma once


#include "design/app_icon.h"
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class SettingsCard;

/// One review stage shown by the memory-curve panel.
struct MemoryStage {
    QString interval;
    QString description;
    QColor colour;
};

/// One rule of the review algorithm shown by the memory-curve panel.
struct MemoryRule {
    QString title;
    QString description;
    IconName icon;
    QColor colour;
};

/// A static panel explaining the spaced-repetition review: a frosted card (padding 20) with the
/// title "艾宾浩斯记忆算法", an introduction, the six review stages as chips and the three rules.
/// It computes nothing; its colours follow the dark flag at the time it is built.
class EbbinghausAlgorithmWidget : public QWidget {
    Q_OBJECT
public:
    explicit EbbinghausAlgorithmWidget(QWidget *parent = nullptr);

    /// The stages in the order shown: 1, 2, 4, 7, 15 and 30 days.
    static QList<MemoryStage> stages();
    /// Right answer, wrong answer, spacing; the last in the scheme's primary colour.
    static QList<MemoryRule> rules();

    SettingsCard *card() const { return m_card; }

private:
    QWidget *buildContent(bool dark);
    QWidget *buildHeader(bool dark, QWidget *parent);
    QWidget *buildRule(const MemoryRule &rule, bool dark, QWidget *parent);

    SettingsCard *m_card = nullptr;
};
