#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// The runner's plug-in kinds as this module serves them. On this desktop no plug-in library is
/// loaded: each kind is served by a layer of the module itself, which the kind's registrar binds.
class PluginBindings {
public:
    struct Kind {
        const char *name; ///< the registration name the runner asks for
        const char *layer; ///< the module's layer that serves the kind
    };

    /// The kinds this module knows, in the runner's order.
    static const QList<Kind> &kinds();
    /// The kind of `name`; null (and a log line) for one the module lacks.
    static const Kind *find(const char *name);

    /// Binds `kind`'s layer and remembers it.
    void bind(const Kind &kind);
    /// The kinds bound so far, in the order they were.
    QStringList bound() const { return m_bound; }

private:
    QStringList m_bound;
};
