/*
 * Reads and writes the reader's display settings as JSON. Reading starts from a default-built
 * object and replaces what the JSON supplies, so older or partial settings still load.
 */
#include "modules/epub_reader/models/epub_reader_settings.h"

EpubReaderSettings EpubReaderSettings::fromJson(const Json &json)
{
    const Json &o = jsonread::object(json, "EpubReaderSettings");
    EpubReaderSettings s;
    // The fallback is the field's own initial value, which keeps the defaults in one place, the
    // struct: without "fontSize" this stays 16.
    s.fontSize = jsonread::optNumber(o, "fontSize").value_or(s.fontSize);
    s.lineHeight = jsonread::optNumber(o, "lineHeight").value_or(s.lineHeight);
    s.pagePadding = jsonread::optNumber(o, "pagePadding").value_or(s.pagePadding);
    s.textColorValue = jsonread::optInt(o, "textColorValue").value_or(s.textColorValue);
    s.backgroundColorValue = jsonread::optInt(o, "backgroundColorValue").value_or(s.backgroundColorValue);
    s.backgroundImagePath = jsonread::optText(o, "backgroundImagePath");
    if (const Json *v = jsonread::member(o, "isVerticalScroll"))
        s.isVerticalScroll = jsonread::as<bool>(*v, "isVerticalScroll");
    s.clickWordAction = jsonread::optInt(o, "clickWordAction").value_or(s.clickWordAction);
    return s;
}

Json EpubReaderSettings::toJson() const
{
    Json o = Json::object();
    o["fontSize"] = jsonwrite::real(fontSize);
    o["lineHeight"] = jsonwrite::real(lineHeight);
    o["pagePadding"] = jsonwrite::real(pagePadding);
    // Colours go out as 64-bit integers: opaque black, 0xFF000000, is 4278190080 and would not fit
    // a signed 32-bit one.
    o["textColorValue"] = textColorValue;
    o["backgroundColorValue"] = backgroundColorValue;
    o["backgroundImagePath"] = jsonwrite::text(backgroundImagePath);
    o["isVerticalScroll"] = isVerticalScroll;
    o["clickWordAction"] = clickWordAction;
    return o;
}
