#pragma once

#include "widgets/dialogs/dialog_card.h"

#include <QString>

class QLabel;

/// The one-time question before a word is slashed (marked as mastered): a card with a round
/// lightning badge on its top edge, the title "确认斩词", the word in the primary colour and the
/// buttons "再想想" and "确认斩词".
class SlashWordDialog : public DialogCard {
    Q_OBJECT
public:
    static constexpr int badgeSize = 72;
    static constexpr int titlePx = 20;
    static constexpr int bodyPx = 15;
    static constexpr int wordPx = 18;
    static constexpr int notePx = 13;

    SlashWordDialog(const QString &word, bool isDark, QWidget *parent = nullptr);

    QString word() const { return m_word; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *bodyLabel() const { return m_body; }
    /// The badge's circle in widget coordinates.
    QRectF badgeRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintLightning(QPainter &painter, const QRectF &box) const;

    QString m_word;
    QLabel *m_title = nullptr;
    QLabel *m_body = nullptr;
};
