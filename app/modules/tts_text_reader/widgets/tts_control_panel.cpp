/*
 * Shows whether a reading runs and how far it has got, and lets the user start or stop it. The
 * panel keeps no reading state of its own: taps go to the controller, and a change in the
 * controller's observables or in the theme runs _sync, which sets every text, colour and
 * visibility again from the current values. The round buttons only paint the look that _sync gives
 * them.
 */
#include "modules/tts_text_reader/widgets/tts_control_panel.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "modules/tts_text_reader/tts_text_reader_controller.h"
#include "modules/tts_text_reader/tts_text_reader_palette.h"
#include "widgets/glyph_icon.h"
#include "widgets/outside_text.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

/// A round button: an icon on a filled disc.
class TtsRoundButton : public QAbstractButton {
public:
    TtsRoundButton(int side, qreal iconSize, QWidget *parent = nullptr) : QAbstractButton(parent), m_iconSize(iconSize)
    {
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
    }
    // The colours are unset until the first call, which the panel makes through _sync at the end
    // of its constructor.
    void setLook(IconName glyph, QColor icon, QColor disc)
    {
        m_glyph = glyph;
        m_icon = icon;
        m_disc = disc;
        update();
    }
    IconName glyph() const { return m_glyph; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_disc);
        p.drawEllipse(QRectF(rect()));
        // Centres the icon on the disc: a side of 40 with an icon of 20 puts the box at 10, 10.
        const QRectF box((width() - m_iconSize) / 2, (height() - m_iconSize) / 2, m_iconSize, m_iconSize);
        AppIcon::paint(p, m_glyph, box, m_icon);
    }

private:
    qreal m_iconSize;
    IconName m_glyph = Icons::play_arrow;
    QColor m_icon;
    QColor m_disc;
};

TtsControlPanel::TtsControlPanel(TtsTextReaderController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("TtsControlPanel"));
    setFixedHeight(76);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 10, 12, 10);
    row->setSpacing(12);

    auto *left = new QWidget;
    auto *leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    leftRow->setSpacing(8);
    m_infoIcon = new GlyphIcon(Icons::info_outline, 20, DesignTokens::primary());
    leftRow->addWidget(m_infoIcon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("ttsStatus"));
    m_status->setMinimumWidth(40);
    AppFont::setScaledFont(m_status, 14, QFont::DemiBold);
    texts->addWidget(m_status);
    m_progress = new QProgressBar;
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(120, 4);
    // A fixed range of 1000 steps, so _sync sets a share of the whole and the range need not
    // follow the number of segments.
    m_progress->setRange(0, 1000);
    texts->addWidget(m_progress);
    leftRow->addLayout(texts, 1);
    row->addWidget(left, 1);

    m_stop = new TtsRoundButton(40, 20);
    m_stop->setObjectName(QStringLiteral("ttsSmallStop"));
    row->addWidget(m_stop);
    m_main = new TtsRoundButton(56, 30);
    m_main->setObjectName(QStringLiteral("ttsMainButton"));
    row->addWidget(m_main);

    // The click connections end with the panel, not with the controller, so the lambdas hold a
    // guarded pointer and do nothing once the controller is gone.
    QPointer<TtsTextReaderController> c(controller);
    connect(m_stop, &QAbstractButton::clicked, this, [c] {
        if (c)
            c->stopReading();
    });
    connect(m_main, &QAbstractButton::clicked, this, [c] {
        if (!c)
            return;
        // The button is a toggle that asks for the state at the moment of the tap, not for the
        // icon it happens to show.
        if (c->isReading())
            c->stopReading();
        else
            fw::fireAndForget(c->startReading(), QStringLiteral("TtsControlPanel.startReading"));
    });
    // Without a controller there is nothing to observe, and _sync shows the idle state.
    if (controller)
        fw::bindView(this,
            { controller->isReading.notifier(), controller->currentIndex.notifier(),
                controller->totalSegments.notifier() },
            [this] { _sync(); });
    ThemeWatch::onThemeChanged(this, [this] { _sync(); });
    _sync();
}

QWidget *TtsControlPanel::stopButton() const
{
    return m_stop;
}

QWidget *TtsControlPanel::mainButton() const
{
    return m_main;
}

void TtsControlPanel::_sync()
{
    const bool dark = DesignTokens::isDark();
    const QColor accent = DesignTokens::primary();
    const bool reading = m_controller && m_controller->isReading();
    const int index = m_controller ? m_controller->currentIndex() : 0;
    const int total = m_controller ? m_controller->totalSegments() : 0;
    // The info icon marks the idle state; the progress bar and the small stop button take over
    // while a reading runs.
    m_infoIcon->setVisible(!reading);
    m_infoIcon->setColour(accent);
    m_progress->setVisible(reading);
    m_stop->setVisible(reading);
    const QString status
        = reading ? QStringLiteral("播放中 %1 / %2").arg(index).arg(total) : QStringLiteral("准备就绪");
    // The text is cut to the label's present width, taken as at least 40, the minimum set in the
    // constructor. The tooltip gets the full text.
    m_status->setText(m_status->fontMetrics().elidedText(status, Qt::ElideRight, qMax(40, m_status->width())));
    OutsideText::setToolTip(m_status, status);
    QPalette pal = m_status->palette();
    pal.setColor(QPalette::WindowText, DesignTokens::mainText(dark));
    m_status->setPalette(pal);
    // Segment 3 of 12 gives 250 of 1000. A total of 0 is handled apart, as it would divide by
    // zero.
    m_progress->setValue(total > 0 ? qRound(1000.0 * index / total) : 0);
    // The track colour is translucent, so its name must carry the alpha channel; the accent is
    // written without one.
    m_progress->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 2px; }"
                                             "QProgressBar::chunk { background: %2; border-radius: 2px; }")
                                  .arg(TtsTextReaderPalette::track(dark).name(QColor::HexArgb), accent.name()));
    m_stop->setLook(Icons::stop, TtsTextReaderPalette::stopIcon(), TtsTextReaderPalette::stopDisc(dark));
    m_main->setLook(reading ? Icons::stop : Icons::play_arrow, TtsTextReaderPalette::onAccent(), accent);
}
