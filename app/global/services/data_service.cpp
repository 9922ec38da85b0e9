/*
 * Lets the base controller do its part of each lifecycle step first, then writes one log line for
 * it.
 */
#include "global/services/data_service.h"

#include "utils/log_utils.h"

void DataService::onInit()
{
    fw::Controller::onInit();
    LogUtils::printLog(QStringLiteral("DataService"), QStringLiteral("onInit"), QStringLiteral("onInit"));
}

void DataService::onReady()
{
    fw::Controller::onReady();
    LogUtils::printLog(QStringLiteral("DataService"), QStringLiteral("onReady"), QStringLiteral("onReady"));
}
