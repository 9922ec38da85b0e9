#pragma once

#include "global/services/stress/stress_result.h"
#include "global/services/stress/stress_service.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ProgressSpinner;
class QHBoxLayout;
class QLabel;
class QToolButton;

/// `standard`: a padded box (8 left/right, 4 top/bottom) with the stressed form in the primary
/// colour at weight 600. `minimal`: no padding, the text colour at weight 500.
enum class WordStressDisplayStyle { standard, minimal };

/// A Reroror word with its stress marked, looked up by the display itself through its own
/// StressService when it is created and whenever the word changes. It takes no space while the
/// word has no stress to show, and tells its owner (callback and signal) whenever that changes,
/// so a row can add a separator only when there is something to separate.
///
/// Shown text: the alternatives joined by " | " for a word with several stress options, else the
/// stressed form; the plain word (dimmed while loading with `showLoading`) otherwise. A lookup
/// overtaken by a newer word is ignored when it ends.
class WordStressWidget : public QWidget {
    Q_OBJECT
public:
    static inline const QString copiedMessage = QStringLiteral("重音文本已复制到剪贴板");
    static inline const QString alternativesSeparator = QStringLiteral(" | ");

    struct Params {
        QString word;
        qreal fontSize = 16;
        /// Colour of the plain word; none: white in dark mode, 0xFF363636 otherwise.
        std::optional<QColor> textColor;
        bool showLoading = false;
        bool showCopyButton = false;
        WordStressDisplayStyle displayStyle = WordStressDisplayStyle::standard;
        /// Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight.
        Qt::Alignment alignment = Qt::AlignLeft;
        std::function<void(bool hasStress)> onHasStressChanged;
    };

    explicit WordStressWidget(Params params, QWidget *parent = nullptr);
    ~WordStressWidget() override;

    /// A rebuild with `word`: a new lookup only when it differs from the current word.
    void setWord(const QString &word);
    QString word() const { return m_params.word; }

    bool isLoading() const { return m_loading; }
    /// Whether the row is drawn (loading, an error, or a result with stress).
    bool isShown() const;
    /// The text on show ("" while nothing is drawn).
    QString displayedText() const;
    const std::optional<StressResult> &result() const { return m_result; }
    std::optional<QString> errorText() const { return m_error; }
    /// Puts the stressed form on the clipboard and confirms it; nothing without a result.
    void copyStressedText();

    QLabel *textLabel() const { return m_label; }
    QToolButton *copyButton() const { return m_copy; }
    ProgressSpinner *spinner() const { return m_spinner; }

Q_SIGNALS:
    void hasStressChanged(bool hasStress);
    /// A lookup ended (result or error kept).
    void lookupFinished();

private:
    static QCoro::Task<> lookup(QPointer<WordStressWidget> self, QString word, quint64 generation);
    void startLookup();
    void finish(std::optional<StressResult> result, std::optional<QString> error);
    void report(bool hasStress);
    bool resultHasStress() const;
    QString stressedText() const;
    QColor plainColor() const;
    void refresh();

    Params m_params;
    /// Shared with running lookups, which may outlive the display.
    std::shared_ptr<StressService> m_service;
    std::optional<StressResult> m_result;
    std::optional<QString> m_error;
    bool m_loading = false;
    std::optional<bool> m_reported;
    quint64 m_generation = 0;

    QHBoxLayout *m_outer = nullptr;
    QWidget *m_box = nullptr;
    QLabel *m_label = nullptr;
    QToolButton *m_copy = nullptr;
    ProgressSpinner *m_spinner = nullptr;
};
