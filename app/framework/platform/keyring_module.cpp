/*
 * Keeps the desktop-keyring module in a single ModuleSlot that all the static accessors share, so
 * a reset affects what later instance() and loaded() calls see.
 */
#include "framework/platform/keyring_module.h"

#include "framework/platform/module_path.h"

namespace fw {

namespace {

ModuleSlot<KeyringModule> g_keyring;

const ModuleFacts &keyringFacts()
{
    static const ModuleFacts facts{ QStringLiteral("KeyringModule"), ZORVIK_KEYRING_ENTRY, KeyringModule::version,
        QStringLiteral("钥匙串模块已加载"), QStringLiteral("钥匙串模块不可用，不使用系统钥匙串") };
    return facts;
}

} // namespace

KeyringModule *KeyringModule::instance()
{
    // modulePath is passed as a function rather than called here, which leaves it to the slot when
    // to work out the path.
    return g_keyring.instance(keyringFacts(), &modulePath);
}

KeyringModule *KeyringModule::loaded()
{
    return g_keyring.loaded();
}

QString KeyringModule::modulePath()
{
    return fw::modulePathBeside(reinterpret_cast<const void *>(&KeyringModule::instance), "ZORVIK_KEYRING_MODULE",
        QStringLiteral("keyring.so"));
}

void KeyringModule::resetForTests()
{
    g_keyring.reset();
}

} // namespace fw
