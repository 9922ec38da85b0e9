#include "stream_sources.h"

#include <gst/gst.h>

#include <cstring>
#include <mutex>

namespace fw {

namespace {

/// Whether a source factory reads only the network through http(s) (shoutcast's "icy" is http),
/// or is the application source Qt feeds from devices.
bool keepsToTheNetwork(GstElementFactory *factory)
{
    if (std::strcmp(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "appsrc") == 0)
        return true;
    const gchar *const *protocols = gst_element_factory_get_uri_protocols(factory);
    if (!protocols || !*protocols)
        return false;
    for (; *protocols; ++protocols) {
        const gchar *p = *protocols;
        if (g_ascii_strcasecmp(p, "http") != 0 && g_ascii_strcasecmp(p, "https") != 0
            && g_ascii_strcasecmp(p, "icy") != 0 && g_ascii_strcasecmp(p, "icyx") != 0)
            return false;
    }
    return true;
}

} // namespace

void keepStreamsOnTheNetwork()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!gst_is_initialized())
            gst_init(nullptr, nullptr);
        GstRegistry *registry = gst_registry_get();
        GList *features = gst_registry_get_feature_list(registry, GST_TYPE_ELEMENT_FACTORY);
        for (GList *item = features; item; item = item->next) {
            auto *factory = GST_ELEMENT_FACTORY(item->data);
            if (gst_element_factory_get_uri_type(factory) != GST_URI_SRC || keepsToTheNetwork(factory))
                continue;
            // A plugin registers its features again when it loads: loaded first, they stay gone.
            if (GstPluginFeature *loaded = gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory))) {
                gst_registry_remove_feature(registry, loaded);
                gst_object_unref(loaded);
            } else {
                gst_registry_remove_feature(registry, GST_PLUGIN_FEATURE(factory));
            }
        }
        gst_plugin_feature_list_free(features);
    });
}

} // namespace fw
