#pragma once

#include <QString>

class QImage;
class QPixmap;

#include <functional>

namespace testenv {

/// A loopback address nobody listens on: a call to it fails at once, and never reaches a real host.
inline constexpr char unreachableBaseUrl[] = "http://127.0.0.1:9";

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

/// Writes a picture to `path` as PNG; returns whether it was written. The file appears whole or
/// not at all, since tests in other shards of a program may read a picture of the same name while
/// it is written. One row filter and zlib's fastest level: the default level spent a third of a
/// screenshot table's time compressing, for files a tenth smaller, and libpng's trial of every
/// filter on every row half of what was left.
bool savePng(const QImage &image, const QString &path);
bool savePng(const QPixmap &pixmap, const QString &path);

} // namespace testenv
