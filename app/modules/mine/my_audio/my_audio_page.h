#pragma once

#include "modules/mine/my_audio/my_audio_controller.h"
#include "modules/word_actions/word_pronunciation_model.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

/// "我的语音库": the user's recordings under a header counting them, each a card with a play or
/// pause button, its length and a delete button (after "删除确认"); "暂无录音" when there are none.
class MyAudioPage : public QWidget {
    Q_OBJECT
public:
    enum class Body { loading, list };

    explicit MyAudioPage(QWidget *parent = nullptr);

    Body body() const { return m_body; }
    MyAudioController *controller() const { return m_controller; }
    /// The length shown on a card: the seconds and ", or "--" without one.
    static QString durationText(const std::optional<qint64> &seconds);

private:
    void rebuild();
    QWidget *_buildSimpleHeader(bool dark, int count);
    QWidget *_buildEmptyView(bool dark);
    QWidget *_buildMinimalAudioItem(bool dark, const WordPronunciationModel &model);
    void _showDeleteConfirmDialog(const WordPronunciationModel &model);

    QPointer<MyAudioController> m_controller;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_current = nullptr;
    Body m_body = Body::loading;
};
