/*
 * Gives access to the audio and speech module through one shared ModuleSlot, which instance()
 * supplies with the entry name, the expected version and the two log texts.
 */
#include "framework/platform/media_module.h"

#include "framework/platform/module_path.h"

namespace fw {

namespace {

ModuleSlot<MediaModule> g_media;

const ModuleFacts &mediaFacts()
{
    static const ModuleFacts facts{ QStringLiteral("MediaModule"), ZORVIK_MEDIA_ENTRY, MediaModule::version,
        QStringLiteral("媒体模块已加载"), QStringLiteral("媒体模块不可用，使用静音播放器，不录音，不合成语音") };
    return facts;
}

} // namespace

MediaModule *MediaModule::instance()
{
    return g_media.instance(mediaFacts(), &modulePath);
}

MediaModule *MediaModule::loaded()
{
    return g_media.loaded();
}

QString MediaModule::modulePath()
{
    // The address of a function in this code is the reference point for finding media.so beside
    // it.
    return fw::modulePathBeside(
        reinterpret_cast<const void *>(&MediaModule::instance), "ZORVIK_MEDIA_MODULE", QStringLiteral("media.so"));
}

void MediaModule::resetForTests()
{
    g_media.reset();
}

} // namespace fw
