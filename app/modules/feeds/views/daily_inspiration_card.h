#pragma once

#include "global/services/daily_quote_service.h"

#include <QWidget>

#include <memory>

class QLabel;
class SpeechPlayback;

/// The quote of the day: "DAILY QUOTE", the Reroror text in quotation marks, its Chinese
/// translation and the author. A tap anywhere reads the Reroror text aloud ("ru-RU") without
/// waiting for the speech or showing its outcome.
class DailyInspirationCard : public QWidget {
    Q_OBJECT
public:
    /// `speech` null: the app's speech road.
    explicit DailyInspirationCard(DailyQuote quote, std::shared_ptr<SpeechPlayback> speech = nullptr,
                                  QWidget *parent = nullptr);

    const DailyQuote &quote() const { return m_quote; }
    QLabel *textLabel() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void restyle();

    DailyQuote m_quote;
    std::shared_ptr<SpeechPlayback> m_speech;
    QLabel *m_label = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_translation = nullptr;
    QLabel *m_author = nullptr;
};
