#include "framework/platform/offline_tts_engine.h"

#include "framework/platform/media_module.h"

#include <QFileInfo>

#include <stdexcept>

namespace fw {

// The synthesiser itself lives in the media module, loaded here on first use.
void OfflineTtsEngine::initBindings()
{
    MediaModule *module = MediaModule::instance();
    if (!module)
        throw std::runtime_error("媒体模块不可用，无法合成语音");
    module->initSpeech();
}

bool OfflineTtsEngine::bindingsInitialized()
{
    MediaModule *module = MediaModule::loaded();
    return module && module->speechInitialized();
}

std::unique_ptr<OfflineTtsEngine> OfflineTtsEngine::create(const OfflineTtsConfig &config)
{
    if (!bindingsInitialized())
        throw std::runtime_error("引擎绑定未初始化");
    // A neural engine would load these; refusing an incomplete voice keeps the two layers alike.
    for (const QString &path : {config.vits.model, config.vits.tokens}) {
        if (path.isEmpty() || !QFileInfo(path).isFile())
            throw std::runtime_error(("模型文件不存在: " + path).toStdString());
    }
    return MediaModule::loaded()->createVoice(config.language);
}

} // namespace fw
