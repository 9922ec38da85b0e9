#include "framework/platform/preparation_thread.h"

#include "framework/platform/processor_affinity.h"

namespace fw {

void PreparationThread::_keepOffTheStartersProcessor()
{
    // Beside the UI thread, which builds the application object meanwhile, never in its way.
    keepOffThisProcessor(m_thread);
}

void PreparationThread::tell(bool goOn)
{
    if (m_told || !m_thread.joinable())
        return;
    m_told = true;
    m_goOn.set_value(goOn);
}

void PreparationThread::end()
{
    if (!m_thread.joinable())
        return;
    tell(false);
    m_thread.join();
}

} // namespace fw
