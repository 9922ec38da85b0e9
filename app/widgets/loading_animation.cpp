/*
 * Builds a loading indicator once, in the constructor, and afterwards only recolours it. The
 * static size functions turn a LoadingSize into pixels, gifSource() picks the file, and the
 * constructor settles for good whether a movie or a ProgressSpinner fills the loader square.
 * restyle() colours whichever of spinner, message and card exist, at the end of construction and
 * again on a theme change. The GIF path is shared by the whole process and read during
 * construction, so it has to be set before the widgets that should use it are built.
 */
#include "widgets/loading_animation.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"
#include "widgets/progress_spinner.h"
#include "widgets/rounded_panel.h"

#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

namespace {

// A function-local static, built on first use, so it is ready whatever the order in which other
// globals are initialised.
QString &gifOverride()
{
    static QString path;
    return path;
}

} // namespace

QString loadingTypeText(LoadingType type)
{
    // Indexed by the enum's value: the names must keep the order of LoadingType, and a new
    // enumerator needs its entry here or the read runs past the array.
    static const char *names[] = {"circular", "gif", "spinner", "wave"};
    return QStringLiteral("LoadingType.") + QLatin1String(names[int(type)]);
}

QString loadingSizeText(LoadingSize size)
{
    static const char *names[] = {"small", "medium", "large"};
    return QStringLiteral("LoadingSize.") + QLatin1String(names[int(size)]);
}

int LoadingAnimation::sideFor(LoadingSize size)
{
    return size == LoadingSize::small ? 24 : size == LoadingSize::medium ? 32 : 48;
}

int LoadingAnimation::strokeFor(LoadingSize size)
{
    return size == LoadingSize::small ? 2 : size == LoadingSize::medium ? 3 : 4;
}

int LoadingAnimation::messageSizeFor(LoadingSize size)
{
    return size == LoadingSize::small ? 12 : size == LoadingSize::medium ? 14 : 16;
}

void LoadingAnimation::setGifSource(const QString &path)
{
    gifOverride() = path;
}

QString LoadingAnimation::gifSource()
{
    // Null and empty both count as no override, since isEmpty() is true for either.
    return gifOverride().isEmpty() ? QString::fromLatin1(gifAsset) : gifOverride();
}

LoadingAnimation::LoadingAnimation(LoadingType type, LoadingSize size, std::optional<QString> message,
                                   std::optional<QColor> color, bool showBackground, bool fullScreen, QWidget *parent)
    : QWidget(parent)
    , m_type(type)
    , m_size(size)
    , m_color(color)
{
    setAttribute(Qt::WA_TranslucentBackground);
    const int side = sideFor(size);

    // Every type draws the GIF; the spinner only stands in when it cannot be read.
    auto *loader = new QLabel;
    loader->setFixedSize(side, side);
    loader->setAlignment(Qt::AlignCenter);
    m_loader = loader;
    auto *movie = new QMovie(gifSource(), {}, loader);
    // isValid() also turns down a file that exists but is no readable animation. Only this branch
    // sets m_movie, which is what showsGif() reports.
    if (QFile::exists(gifSource()) && movie->isValid()) {
        movie->setScaledSize(QSize(side, side));
        loader->setMovie(movie);
        movie->start();
        m_movie = movie;
    } else {
        delete movie;
        auto *spinnerLayout = new QVBoxLayout(loader);
        spinnerLayout->setContentsMargins(0, 0, 0, 0);
        // The invalid colour only holds the place until restyle() sets arc and track at the end of
        // the constructor.
        m_spinner = new ProgressSpinner(side, strokeFor(size), QColor());
        spinnerLayout->addWidget(m_spinner);
    }

    auto *content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(loader, 0, Qt::AlignHCenter);
    if (message) {
        m_message = new QLabel(*message);
        m_message->setAlignment(Qt::AlignCenter);
        QFont f = font();
        f.setWeight(QFont::Medium);
        AppFont::setScaledFont(m_message, f, messageSizeFor(size));
        content->addSpacing(24);
        content->addWidget(m_message, 0, Qt::AlignHCenter);
    }

    QWidget *result = nullptr;
    if (showBackground) {
        auto *card = new RoundedPanel;
        card->setLayout(content);
        // With a large loader and no message the content comes to 48 + 2 * 32 = 112 a side.
        content->setContentsMargins(32, 32, 32, 32);
        m_card = card;
        result = card;
    } else {
        result = new QWidget;
        result->setLayout(content);
    }
    // Fixed keeps the block at its size hint, so fullScreen stretches only the outer widget and
    // the block stays centred in it.
    result->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(result, 0, Qt::AlignCenter);
    setSizePolicy(fullScreen ? QSizePolicy::Expanding : QSizePolicy::Preferred,
                  fullScreen ? QSizePolicy::Expanding : QSizePolicy::Preferred);

    ThemeWatch::onThemeChanged(this, [this] { restyle(); });
    // Has to follow the building of all parts, because restyle() skips those that are still null.
    restyle();
}

void LoadingAnimation::restyle()
{
    const bool dark = DesignTokens::isDark();
    // A caller's colour is accepted but the drawing keeps to the theme.
    if (m_spinner) {
        const QColor arc = DesignTokens::getThemeColor(dark);
        m_spinner->setArcColor(arc);
        m_spinner->setTrackColor(withOpacity(arc, 0.2));
    }
    if (m_message) {
        QPalette pal = m_message->palette();
        pal.setColor(QPalette::WindowText, DesignTokens::secondaryText(dark));
        m_message->setPalette(pal);
    }
    if (auto *card = qobject_cast<RoundedPanel *>(m_card.data())) {
        RoundedPanel::Style style;
        style.fill = DesignTokens::cardColor(dark);
        style.radius = 16;
        card->setPanelStyle(style);
    }
}
