// Runs a fuzz target's entry over the files of its seed corpora, built with the normal compiler:
// every seed must pass through without a crash, and a target that stops compiling fails the run.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const QFileInfo where(QString::fromLocal8Bit(argv[i]));
        const QFileInfoList files
            = where.isDir() ? QDir(where.filePath()).entryInfoList(QDir::Files, QDir::Name) : QFileInfoList{ where };
        for (const QFileInfo &file : files) {
            QFile in(file.filePath());
            if (!in.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file.filePath()));
                return 1;
            }
            const QByteArray bytes = in.readAll();
            // The fuzzers would cut it at their cap and so never start from this seed.
            if (bytes.size() > ZORVIK_FUZZ_MAX_LEN) {
                std::fprintf(stderr, "%s has %lld bytes, over the fuzzers' cap of %d\n", qPrintable(file.filePath()),
                    static_cast<long long>(bytes.size()), ZORVIK_FUZZ_MAX_LEN);
                return 1;
            }
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
            ++inputs;
        }
    }
    std::printf("%d inputs replayed\n", inputs);
    return inputs > 0 ? 0 : 1;
}
