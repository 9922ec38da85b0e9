#pragma once

#include <QString>

#include <functional>

namespace testenv {

/// The temporary folder holding HOME, XDG_RUNTIME_DIR and ZORVIK_HOME of this test process.
QString sandboxRoot();
void setSandboxRoot(const QString &root);

/// A fresh, empty ZORVIK_HOME for one test (set in the environment); returns its path.
QString freshZorvikHome();

/// Registers a call run after all tests and before the QApplication goes away (singletons).
void atTeardown(std::function<void()> fn);
void runTeardowns();

/// Where tests write images and other artefacts worth looking at (inside the build tree).
QString artefactDir(const QString &area);

} // namespace testenv
