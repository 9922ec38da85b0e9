#pragma once

#include "design/icon_name.h"
#include "modules/word_actions/word_pronunciation_model.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPainter;
class SelectionBlend;
class QVariantAnimation;
class WordPronunciationController;
class RoundedPanel;

/// The two tab buttons over the recording lists: "用户发音" (all users) and "我的发音" (own),
/// each with the number of records loaded in its list. A tap switches the controller's tab.
class PronunciationTabBar : public QWidget {
    Q_OBJECT
public:
    PronunciationTabBar(bool dark, WordPronunciationController *controller, QWidget *parent = nullptr);

    /// The badge of a count: empty for 0, "99+" from 100 on.
    static QString countText(int count);
    /// What button `index` shows: its label and, when there is one, the badge after a space.
    QString buttonText(int index) const;
    int selectedIndex() const;
    /// The button's tap, as a click on it does.
    void tapButton(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    QSize sizeHint() const override;

private:
    QRectF buttonRect(int index) const;
    int countOf(int index) const;

    bool m_dark;
    QPointer<WordPronunciationController> m_controller;
    SelectionBlend *m_blends[2] = { nullptr, nullptr };
};

/// One recording: avatar, name, a "我" badge for the user's own, the upload time, a more-actions
/// button in the own list, and a play bar whose waveform moves while the recording plays.
class PronunciationItemWidget : public QWidget {
    Q_OBJECT
public:
    PronunciationItemWidget(WordPronunciationModel pronunciation, bool dark, bool showMore,
        WordPronunciationController *controller, std::function<void()> onMore = {}, QWidget *parent = nullptr);

    const WordPronunciationModel &pronunciation() const { return m_pronunciation; }
    bool isPlaying() const { return m_playing; }
    bool waveformMoving() const;
    bool hasMoreButton() const { return m_moreButton != nullptr; }
    bool hasMineBadge() const { return m_mineBadge != nullptr; }
    QString nameText() const;
    QString timeText() const;
    QString durationText() const;
    /// A tap on the play bar.
    void tapPlayBar();
    void tapMore();

    /// Bars of a waveform `width` wide: one per 5 px.
    static int waveformBarCount(qreal width);
    /// One frame of the waveform in `box`: `t` is the animation value (0 to 1).
    static void paintWaveform(QPainter &painter, const QRectF &box, bool playing, qreal t, const QColor &colour);

private:
    class _WaveformWidget;
    class PlayBar;

    void applyPlaying();

    WordPronunciationModel m_pronunciation;
    bool m_dark;
    QPointer<WordPronunciationController> m_controller;
    std::function<void()> m_onMore;
    bool m_playing = false;
    PlayBar *m_bar = nullptr;
    _WaveformWidget *m_waveform = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_duration = nullptr;
    QWidget *m_mineBadge = nullptr;
    QWidget *m_moreButton = nullptr;
};

/// An icon in a circle over a title and a text, centred: what an empty list shows.
class PronunciationEmptyState : public QWidget {
    Q_OBJECT
public:
    PronunciationEmptyState(IconName icon, QString title, QString subtitle, bool dark, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }

private:
    QString m_title;
    QString m_subtitle;
};

/// The own list while signed out: a lock, "登录后分享发音" and "立即登录", which opens "/login".
class PronunciationLoginPrompt : public QWidget {
    Q_OBJECT
public:
    explicit PronunciationLoginPrompt(bool dark, QWidget *parent = nullptr);
    void tapLogin();
};

/// The pill that starts a recording: "录制发音", or "上传中..." (and no taps) while uploading.
class PronunciationUploadButton : public QWidget {
    Q_OBJECT
public:
    PronunciationUploadButton(
        WordPronunciationController *controller, std::function<void()> onTap, QWidget *parent = nullptr);
    QString text() const;
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void rebuild();

    QPointer<WordPronunciationController> m_controller;
    std::function<void()> m_onTap;
    QLabel *m_label = nullptr;
    QWidget *m_icon = nullptr;
    QWidget *m_spinner = nullptr;
};
