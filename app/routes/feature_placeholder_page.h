#pragma once

#include <QWidget>

class ComingSoonCard;

/// The page of a route whose feature is not built yet: the page background, the standard app bar
/// with a back button, and a centred card that names the feature and says it is coming.
class FeaturePlaceholderPage : public QWidget {
    Q_OBJECT
public:
    /// `featureName` is the feature's Chinese name, shown as the title and in the card.
    explicit FeaturePlaceholderPage(QString featureName, QWidget *parent = nullptr);

    QString featureName() const { return m_featureName; }
    ComingSoonCard *card() const { return m_card; }

private:
    QString m_featureName;
    ComingSoonCard *m_card = nullptr;
};
