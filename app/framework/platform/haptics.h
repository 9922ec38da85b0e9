#pragma once

#include <QList>
#include <QString>

namespace fw {

/// The platform's haptic facility: selection click, light, medium and heavy impact. This desktop
/// has none: the layer only records what it was asked, so tests can see which signals a feature
/// gave.
class Haptics {
public:
    enum class Kind { lightImpact, mediumImpact, selectionClick, heavyImpact };

    virtual ~Haptics() = default;

    /// Gives one haptic signal. Throws std::runtime_error when a failure was injected.
    virtual void perform(Kind kind);

    QList<Kind> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    /// Every later `perform` throws `message` (tests of the failure paths); empty ends that.
    void setFailure(const QString &message) { m_failure = message; }

    /// The process-wide layer.
    static Haptics &instance();

private:
    QList<Kind> m_requests;
    QString m_failure;
};

} // namespace fw
