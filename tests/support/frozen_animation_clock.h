#pragma once

#include <QAnimationDriver>

namespace testsupport {

/// Stops Qt's animation clock while it lives: nothing advances the animations, so a test sets an
/// animation's time itself (`setCurrentTime`) and looks at it halfway, however slow the machine.
class FrozenAnimationClock : public QAnimationDriver {
public:
    FrozenAnimationClock() { install(); }
    ~FrozenAnimationClock() override { uninstall(); }
    qint64 elapsed() const override { return 0; }
};

} // namespace testsupport
