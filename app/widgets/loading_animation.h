#pragma once

#include <QColor>
#include <QMovie>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
#include "widgets/progress_spinner.h"

enum class LoadingType { circular, gif, spinner, wave };
enum class LoadingSize { small, medium, large };

QString loadingTypeText(LoadingType type); ///< "LoadingType.<name>"
QString loadingSizeText(LoadingSize size); ///< "LoadingSize.<name>"

/// The application's one loading indicator: the loading GIF (every type draws it) in one of
/// three sizes, an optional message under it, an optional card behind both, and an optional
/// full-screen layout. Without the GIF a circular spinner of the same size stands in, in the
/// theme colour.
class LoadingAnimation : public QWidget {
    Q_OBJECT
public:
    /// Where the loader's animation is read from (the packaged asset).
    static constexpr const char *gifAsset = ":/assets/img/loading.gif";

    explicit LoadingAnimation(LoadingType type = LoadingType::gif, LoadingSize size = LoadingSize::medium,
                              std::optional<QString> message = std::nullopt,
                              std::optional<QColor> color = std::nullopt, bool showBackground = false,
                              bool fullScreen = false, QWidget *parent = nullptr);

    static int sideFor(LoadingSize size);          ///< 24, 32, 48
    static int strokeFor(LoadingSize size);        ///< 2, 3, 4
    static int messageSizeFor(LoadingSize size);   ///< 12, 14, 16

    /// Reads the loader from `path` instead of the packaged asset (null restores it).
    static void setGifSource(const QString &path);
    static QString gifSource();

    LoadingType type() const { return m_type; }
    LoadingSize loadingSize() const { return m_size; }
    /// Whether the GIF plays; false when the spinner stands in.
    bool showsGif() const { return m_movie != nullptr; }
    ProgressSpinner *spinner() const { return m_spinner; }
    QLabel *messageLabel() const { return m_message; }
    /// The square holding the loader.
    QWidget *loader() const { return m_loader; }
    /// The card behind loader and message, or null.
    QWidget *card() const { return m_card; }

private:
    void restyle();

    LoadingType m_type;
    LoadingSize m_size;
    std::optional<QColor> m_color;
    QPointer<QWidget> m_loader;
    QPointer<QWidget> m_card;
    QPointer<QLabel> m_message;
    QPointer<ProgressSpinner> m_spinner;
    QPointer<QMovie> m_movie;
};
