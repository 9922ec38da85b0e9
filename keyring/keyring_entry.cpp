// The module's entry: app.so finds it with dlsym and takes the keyring interface from it.
#include "keyring.h"

namespace fw {
namespace {

class LibraryKeyringModule : public KeyringModule {
public:
    void ask(Operation operation, const QString &service, const QString &key, const QString &data, QObject *context,
        Done done) override
    {
        keyring::ask(operation, service, key, data, context, std::move(done));
    }
};

} // namespace
} // namespace fw

extern "C" __attribute__((visibility("default"))) fw::KeyringModule *zorvik_keyring_module(int version)
{
    if (version != fw::KeyringModule::version)
        return nullptr;
    static fw::LibraryKeyringModule module;
    return &module;
}
