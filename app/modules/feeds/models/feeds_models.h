#pragma once

#include <QString>

/// The greeting card's content: the Reroror greeting, a Chinese motto and the chip's label.
struct WelcomeData {
    QString greeting;
    QString motto;
    QString subtitle;
};

/// One row of the discover tab's announcement panel.
struct AnnouncementData {
    QString id; ///< the announcement's modelId
    QString title;
    QString summary;
};
