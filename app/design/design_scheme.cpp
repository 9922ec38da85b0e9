/*
 * Holds one process-wide slot for the scheme colours and one for the text scale. The latest push
 * replaces whatever was there, and a withdrawal counts only if its owner still holds the slot.
 */
#include "design/design_scheme.h"

namespace {
struct Pushed {
    const void *owner = nullptr;
    std::optional<DesignScheme::Colours> colours;
};

struct PushedScale {
    const void *owner = nullptr;
    qreal scale = 1.0;
};

Pushed &pushed()
{
    static Pushed current;
    return current;
}

PushedScale &pushedScale()
{
    static PushedScale current;
    return current;
}
} // namespace

void DesignScheme::set(const void *owner, const Colours &colours)
{
    pushed() = Pushed{ owner, colours };
}

void DesignScheme::clear(const void *owner)
{
    // After A pushes and then B pushes, a late clear from A finds B as owner and leaves B's
    // colours alone.
    if (pushed().owner == owner)
        pushed() = Pushed{};
}

const std::optional<DesignScheme::Colours> &DesignScheme::current()
{
    return pushed().colours;
}

void DesignScheme::setFontScale(const void *owner, qreal scale)
{
    pushedScale() = PushedScale{ owner, scale };
}

void DesignScheme::clearFontScale(const void *owner)
{
    if (pushedScale().owner == owner)
        pushedScale() = PushedScale{};
}

qreal DesignScheme::fontScale()
{
    return pushedScale().scale;
}
