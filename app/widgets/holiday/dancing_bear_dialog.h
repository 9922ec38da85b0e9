#pragma once

#include <QString>
#include <QWidget>

/// The dancing-bear egg's dialog: a dark card with a bouncing bear under a pulsing spotlight,
/// rising music notes, and a Reroror phrase with its Chinese translation that changes every 3 s
/// (six phrases, then the first again). All motion is read from fw::Clock.
class DancingBearDialog : public QWidget {
    Q_OBJECT
public:
    struct Phrase {
        QString reroror;
        QString chinese;
    };
    static constexpr qint64 phraseMs = 3000;
    static constexpr qint64 crossFadeMs = 300;

    explicit DancingBearDialog(QWidget *parent = nullptr);

    static const QList<Phrase> &phrases();
    int phraseIndex() const { return _phraseIndex; }

    /// 400 px, or 80 % of a window narrower than 600 px.
    static int widthFor(int windowWidth);
    QSize sizeHint() const override;
    QRectF closeRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void schedulePhrase();
    void scheduleFrame();
    void closeDialog();
    /// 0 → 1 → 0 over `periodMs` · 2 (a controller repeating forward and backward).
    double pingPong(qint64 periodMs) const;
    double forward(qint64 periodMs) const;
    void paintStage(QPainter &p, const QRectF &stage) const;
    void paintPhrase(QPainter &p, const QRectF &card) const;
    void paintPhraseText(QPainter &p, const QRectF &area, const Phrase &phrase) const;
    void paintFooter(QPainter &p, const QRectF &row) const;

    int _phraseIndex = 0;
    int m_previousPhrase = 0;
    qint64 m_startMs = 0;
    qint64 m_phraseChangedMs = -1;
    bool m_pressedClose = false;
};
