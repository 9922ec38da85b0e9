/*
 * Seeds the switchable base URL during static initialisation, so later environment changes reach
 * only the two functions.
 */
#include "config/api.h"

#include "config/server_config.h"

QString Api::baseUrl = ServerConfig::apiBaseUrl();

QString Api::defaultBaseUrl()
{
    return ServerConfig::apiBaseUrl();
}

QString Api::devBaseUrl()
{
    return ServerConfig::devBaseUrl();
}
