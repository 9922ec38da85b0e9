#pragma once

#include <QString>
#include <QWidget>

/// The morphology card of a word, in its least form until the analysis arrives: for a word made
/// of Cyrillic letters and hyphens, a card that opens the declension page for it; nothing for
/// any other word.
class DeclensionWidget : public QWidget {
    Q_OBJECT
public:
    explicit DeclensionWidget(QString word, QWidget *parent = nullptr);

    static bool analyses(const QString &word);
    QString word() const { return m_word; }

private:
    QString m_word;
};
